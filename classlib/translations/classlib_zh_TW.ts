<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>ComponentClasses</name>
    <message>
        <source>&quot;%1&quot; is not a whole number</source>
        <translation>「%1」不是整數</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither True nor False</source>
        <extracomment>True and False are the values as written, and stay as they are</extracomment>
        <translation>「%1」既不是 True 也不是 False</translation>
    </message>
    <message>
        <source>unknown colour &quot;%1&quot;</source>
        <translation>不明的顏色「%1」</translation>
    </message>
    <message>
        <source>unknown font style &quot;%1&quot;</source>
        <translation>不明的字型樣式「%1」</translation>
    </message>
    <message>
        <source>unsupported character set &quot;%1&quot;</source>
        <translation>不支援的字元集「%1」</translation>
    </message>
    <message>
        <source>only 96 pixels per inch are supported, not %1</source>
        <translation>僅支援每英吋 96 像素，不支援 %1</translation>
    </message>
</context>
<context>
    <name>Controls</name>
    <message>
        <source>%1.FocusControl: no control called &quot;%2&quot;</source>
        <extracomment>%1 is a label&apos;s name; FocusControl is a property&apos;s name and stays as it is; %2 a control&apos;s name</extracomment>
        <translation>%1.FocusControl：沒有名為「%2」的控制項</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>%1 was replaced or removed after it was saved</source>
        <extracomment>%1 is the scratch file&apos;s full name</extracomment>
        <translation>%1 在存檔後遭到取代或移除</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <extracomment>%1 is the scratch file&apos;s full name, %2 the reason: the system&apos;s message, or one of the reasons given here</extracomment>
        <translation>無法寫入 %1：%2</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <extracomment>%1 is a file&apos;s name, %2 the reason: the system&apos;s message, or one of the reasons given here</extracomment>
        <translation>無法讀取 %1：%2</translation>
    </message>
    <message>
        <source>the file has other names as well</source>
        <translation>此檔案還有其他名稱</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>這是符號連結</translation>
    </message>
    <message>
        <source>no file can be removed from the directory (it is append-only)</source>
        <translation>無法從此目錄移除檔案（此目錄僅允許附加）</translation>
    </message>
    <message>
        <source>it is a named pipe</source>
        <translation>這是具名管道</translation>
    </message>
    <message>
        <source>it is a socket</source>
        <translation>這是通訊端</translation>
    </message>
    <message>
        <source>it is a device</source>
        <translation>這是裝置</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>這不是一般檔案</translation>
    </message>
    <message>
        <source>Cannot delete %1: %2</source>
        <extracomment>%1 is the scratch file&apos;s full name, %2 the system&apos;s reason</extracomment>
        <translation>無法刪除 %1：%2</translation>
    </message>
</context>
<context>
    <name>FormReader</name>
    <message>
        <source>does not parse: %1</source>
        <extracomment>%1 is the XML parser&apos;s own message</extracomment>
        <translation>無法剖析：%1</translation>
    </message>
    <message>
        <source>&lt;%1&gt; has no %2 attribute</source>
        <extracomment>%1 is an element&apos;s name, %2 an attribute&apos;s</extracomment>
        <translation>&lt;%1&gt; 沒有 %2 屬性</translation>
    </message>
    <message>
        <source>%1 has no field &quot;%2&quot;</source>
        <extracomment>%1 is a form class (TForm1), %2 a field&apos;s name</extracomment>
        <translation>%1 沒有欄位「%2」</translation>
    </message>
    <message>
        <source>%1 has no method &quot;%2&quot;</source>
        <extracomment>%1 is a form class (TForm1), %2 a method&apos;s name</extracomment>
        <translation>%1 沒有方法「%2」</translation>
    </message>
    <message>
        <source>%1 (%2) has no property &quot;%3&quot;</source>
        <extracomment>%1 is a component&apos;s name, %2 its class (TEdit), %3 a property&apos;s name</extracomment>
        <translation>%1（%2）沒有屬性「%3」</translation>
    </message>
    <message>
        <source>unexpected &lt;%1&gt;; a form holds &lt;component&gt; elements</source>
        <extracomment>%1 is an element&apos;s name; component is the name of an element and stays as it is</extracomment>
        <translation>非預期的 &lt;%1&gt;；表單只能含有 &lt;component&gt; 元素</translation>
    </message>
    <message>
        <source>unknown component class &quot;%1&quot;</source>
        <extracomment>%1 is the name of a class (TEdit)</extracomment>
        <translation>不明的元件類別「%1」</translation>
    </message>
    <message>
        <source>a second component called &quot;%1&quot;</source>
        <extracomment>%1 is a component&apos;s name</extracomment>
        <translation>元件名稱「%1」重複</translation>
    </message>
    <message>
        <source>field &quot;%1&quot; of %2 is a %3, not a %4</source>
        <extracomment>%1 is a field&apos;s name, %2 the form class, %3 and %4 component classes (TEdit)</extracomment>
        <translation>%2 的欄位「%1」是 %3，而非 %4</translation>
    </message>
    <message>
        <source>unexpected content in the component &quot;%1&quot;</source>
        <extracomment>%1 is a component&apos;s name</extracomment>
        <translation>元件「%1」中有非預期的內容</translation>
    </message>
    <message>
        <source>unexpected text between components</source>
        <translation>元件之間有非預期的文字</translation>
    </message>
    <message>
        <source>the root element is &lt;%1&gt;, not &lt;form&gt;</source>
        <extracomment>%1 is an element&apos;s name; form is the name of an element and stays as it is</extracomment>
        <translation>根元素是 &lt;%1&gt;，而非 &lt;form&gt;</translation>
    </message>
    <message>
        <source>describes a %1, not a %2</source>
        <extracomment>%1 and %2 are form classes (TForm1)</extracomment>
        <translation>描述的是 %1，而非 %2</translation>
    </message>
    <message>
        <source>no component for the field &quot;%1&quot; of %2</source>
        <extracomment>%1 is a field&apos;s name, %2 the form class (TForm1)</extracomment>
        <translation>%2 的欄位「%1」沒有對應的元件</translation>
    </message>
    <message>
        <source>No form description %1 for the class %2</source>
        <extracomment>%1 names a resource (TFORM1), %2 a form class (TForm1)</extracomment>
        <translation>類別 %2 沒有表單描述 %1</translation>
    </message>
    <message>
        <source>Form description %1, line %2: %3: %4</source>
        <extracomment>%1 names the form description, %2 is a line number, %3 a property (Edit1.Text), %4 the reason</extracomment>
        <translation>表單描述 %1，第 %2 行：%3：%4</translation>
    </message>
    <message>
        <source>Form description %1, line %2: %3</source>
        <extracomment>%1 names the form description, %2 is a line number, %3 the reason</extracomment>
        <translation>表單描述 %1，第 %2 行：%3</translation>
    </message>
    <message>
        <source>Form description %1: %2</source>
        <extracomment>%1 names the form description, %2 the reason</extracomment>
        <translation>表單描述 %1：%2</translation>
    </message>
    <message>
        <source>a form description may not declare a document type</source>
        <translation>表單描述不可含有文件類型宣告</translation>
    </message>
</context>
<context>
    <name>Forms</name>
    <message>
        <source>There is not enough memory for the value</source>
        <translation>記憶體不足，無法容納此值</translation>
    </message>
    <message>
        <source>Cannot use the working directory %1: %2</source>
        <extracomment>%1 is a directory&apos;s full name, %2 the system&apos;s reason</extracomment>
        <translation>無法使用工作目錄 %1：%2</translation>
    </message>
    <message>
        <source>Too few file descriptors are free: %1, where the program needs %2 (ulimit -n)</source>
        <extracomment>%1 and %2 are numbers; ulimit -n is the shell&apos;s command that sets the limit, and stays as it is</extracomment>
        <translation>可用的檔案描述元太少：只有 %1 個，程式需要 %2 個（ulimit -n）</translation>
    </message>
</context>
<context>
    <name>Platforms</name>
    <message>
        <source>the X11 display &quot;%1&quot; has no screen %2</source>
        <extracomment>%1 is the value of DISPLAY (:0), %2 a screen&apos;s number</extracomment>
        <translation>X11 顯示器「%1」沒有第 %2 號螢幕</translation>
    </message>
    <message>
        <source>DISPLAY is empty</source>
        <extracomment>DISPLAY is the name of an environment variable and stays as it is; it is set, to nothing</extracomment>
        <translation>DISPLAY 為空值</translation>
    </message>
    <message>
        <source>the X11 display &quot;%1&quot; cannot be reached</source>
        <extracomment>%1 is the value of DISPLAY (:0)</extracomment>
        <translation>無法連線到 X11 顯示器「%1」</translation>
    </message>
    <message>
        <source>WAYLAND_SOCKET is &quot;%1&quot;, which is not a socket</source>
        <extracomment>WAYLAND_SOCKET is the name of an environment variable and stays as it is; %1 is its value</extracomment>
        <translation>WAYLAND_SOCKET 為「%1」，並非通訊端</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR is not set</source>
        <extracomment>XDG_RUNTIME_DIR is the name of an environment variable and stays as it is</extracomment>
        <translation>未設定 XDG_RUNTIME_DIR</translation>
    </message>
    <message>
        <source>the Wayland display &quot;%1&quot; cannot be reached</source>
        <extracomment>%1 is the name of a Wayland display (wayland-0)</extracomment>
        <translation>無法連線到 Wayland 顯示器「%1」</translation>
    </message>
    <message>
        <source>not a platform this program runs on</source>
        <translation>本程式無法在此平台上執行</translation>
    </message>
    <message>
        <source>QT_QPA_PLATFORM is &quot;%1&quot;</source>
        <extracomment>QT_QPA_PLATFORM is the name of an environment variable and stays as it is; %1 is its value</extracomment>
        <translation>QT_QPA_PLATFORM 為「%1」</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <extracomment>Two reasons in a list of them</extracomment>
        <translation>%1；%2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is a platform&apos;s name (xcb, wayland), %2 why it cannot start</extracomment>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>no platform is named</source>
        <translation>未指定任何平台</translation>
    </message>
    <message>
        <source>Cannot open a window: no X11 or Wayland display can be reached (%1)</source>
        <extracomment>%1 lists the reasons, one for each platform tried</extracomment>
        <translation>無法開啟視窗：沒有可連線的 X11 或 Wayland 顯示器（%1）</translation>
    </message>
    <message>
        <source>DISPLAY is not set</source>
        <extracomment>DISPLAY is the name of an environment variable and stays as it is</extracomment>
        <translation>未設定 DISPLAY</translation>
    </message>
    <message>
        <source>Qt&apos;s plugin for it is not installed</source>
        <translation>未安裝 Qt 的對應外掛程式</translation>
    </message>
</context>
<context>
    <name>XMLDoc</name>
    <message>
        <source>%1: over 2 GiB, more than the reader takes</source>
        <extracomment>%1 is a file&apos;s name</extracomment>
        <translation>%1：超過 2 GiB，超出 XML 剖析器的上限</translation>
    </message>
    <message>
        <source>not a well-formed XML document</source>
        <extracomment>The reason for a file that cannot be read as XML, where the parser gives none</extracomment>
        <translation>不是格式正確的 XML 文件</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <extracomment>%1 is a file&apos;s name, %2 a line number, %3 the XML parser&apos;s reason, in English</extracomment>
        <translation>%1，第 %2 行：%3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is a file&apos;s name, %2 the XML parser&apos;s reason, in English</extracomment>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>List index out of bounds (%1)</source>
        <extracomment>%1 is the index asked for</extracomment>
        <translation>清單索引超出範圍（%1）</translation>
    </message>
    <message>
        <source>Unknown DOM vendor &quot;%1&quot;</source>
        <extracomment>%1 names an XML parser</extracomment>
        <translation>不明的 DOM 廠商「%1」</translation>
    </message>
    <message>
        <source>%1: no file name to load</source>
        <extracomment>%1 is the XML document component&apos;s name (XMLDocument1)</extracomment>
        <translation>%1：未指定要載入的檔名</translation>
    </message>
    <message>
        <source>%1 is not active</source>
        <extracomment>%1 is the XML document component&apos;s name (XMLDocument1)</extracomment>
        <translation>%1 不在作用中</translation>
    </message>
</context>
<context>
    <name>XMLEncoding</name>
    <message>
        <source>No converter for the encoding %1</source>
        <extracomment>%1 names an encoding (Big5)</extracomment>
        <translation>找不到 %1 編碼的轉換器</translation>
    </message>
    <message>
        <source>Cannot convert text to %1: it is not valid UTF-8</source>
        <extracomment>%1 names an encoding (Big5)</extracomment>
        <translation>無法將文字轉換為 %1：這不是有效的 UTF-8</translation>
    </message>
    <message>
        <source>%1 (%2) holds the character %3, which XML cannot store</source>
        <extracomment>%1 is a field&apos;s name (Edit1), %2 the label that names it to the user, %3 a character&apos;s code (U+0001)</extracomment>
        <translation>%1（%2）含有字元 %3，XML 無法儲存此字元</translation>
    </message>
</context>
</TS>
