<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ComponentClasses</name>
    <message>
        <source>&quot;%1&quot; is not a whole number</source>
        <translation>„%1“ ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither True nor False</source>
        <extracomment>True and False are the values as written, and stay as they are</extracomment>
        <translation>„%1“ ist weder True noch False</translation>
    </message>
    <message>
        <source>unknown colour &quot;%1&quot;</source>
        <translation>Unbekannte Farbe „%1“</translation>
    </message>
    <message>
        <source>unknown font style &quot;%1&quot;</source>
        <translation>Unbekannter Schriftstil „%1“</translation>
    </message>
    <message>
        <source>unsupported character set &quot;%1&quot;</source>
        <translation>Nicht unterstützter Zeichensatz „%1“</translation>
    </message>
    <message>
        <source>only 96 pixels per inch are supported, not %1</source>
        <translation>Unterstützt werden nur 96 Pixel pro Zoll, nicht %1</translation>
    </message>
</context>
<context>
    <name>Controls</name>
    <message>
        <source>%1.FocusControl: no control called &quot;%2&quot;</source>
        <extracomment>%1 is a label&apos;s name; FocusControl is a property&apos;s name and stays as it is; %2 a control&apos;s name</extracomment>
        <translation>%1.FocusControl: Kein Steuerelement namens „%2“</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>%1 was replaced or removed after it was saved</source>
        <extracomment>%1 is the scratch file&apos;s full name</extracomment>
        <translation>%1 wurde nach dem Speichern ersetzt oder entfernt</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <extracomment>%1 is the scratch file&apos;s full name, %2 the reason: the system&apos;s message, or one of the reasons given here</extracomment>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <extracomment>%1 is a file&apos;s name, %2 the reason: the system&apos;s message, or one of the reasons given here</extracomment>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>the file has other names as well</source>
        <translation>Die Datei hat noch weitere Namen</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>Es ist ein symbolischer Link</translation>
    </message>
    <message>
        <source>no file can be removed from the directory (it is append-only)</source>
        <translation>Aus dem Verzeichnis kann keine Datei entfernt werden (es erlaubt nur Hinzufügen)</translation>
    </message>
    <message>
        <source>it is a named pipe</source>
        <translation>Es ist eine benannte Pipe</translation>
    </message>
    <message>
        <source>it is a socket</source>
        <translation>Es ist ein Socket</translation>
    </message>
    <message>
        <source>it is a device</source>
        <translation>Es ist ein Gerät</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>Es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>Cannot delete %1: %2</source>
        <extracomment>%1 is the scratch file&apos;s full name, %2 the system&apos;s reason</extracomment>
        <translation>%1 kann nicht gelöscht werden: %2</translation>
    </message>
</context>
<context>
    <name>FormReader</name>
    <message>
        <source>does not parse: %1</source>
        <extracomment>%1 is the XML parser&apos;s own message</extracomment>
        <translation>Kein wohlgeformtes XML: %1</translation>
    </message>
    <message>
        <source>&lt;%1&gt; has no %2 attribute</source>
        <extracomment>%1 is an element&apos;s name, %2 an attribute&apos;s</extracomment>
        <translation>&lt;%1&gt; hat kein Attribut %2</translation>
    </message>
    <message>
        <source>%1 has no field &quot;%2&quot;</source>
        <extracomment>%1 is a form class (TForm1), %2 a field&apos;s name</extracomment>
        <translation>%1 hat kein Feld „%2“</translation>
    </message>
    <message>
        <source>%1 has no method &quot;%2&quot;</source>
        <extracomment>%1 is a form class (TForm1), %2 a method&apos;s name</extracomment>
        <translation>%1 hat keine Methode „%2“</translation>
    </message>
    <message>
        <source>%1 (%2) has no property &quot;%3&quot;</source>
        <extracomment>%1 is a component&apos;s name, %2 its class (TEdit), %3 a property&apos;s name</extracomment>
        <translation>%1 (%2) hat keine Eigenschaft „%3“</translation>
    </message>
    <message>
        <source>unexpected &lt;%1&gt;; a form holds &lt;component&gt; elements</source>
        <extracomment>%1 is an element&apos;s name; component is the name of an element and stays as it is</extracomment>
        <translation>Unerwartetes &lt;%1&gt;; ein Formular enthält nur &lt;component&gt;-Elemente</translation>
    </message>
    <message>
        <source>unknown component class &quot;%1&quot;</source>
        <extracomment>%1 is the name of a class (TEdit)</extracomment>
        <translation>Unbekannte Komponentenklasse „%1“</translation>
    </message>
    <message>
        <source>a second component called &quot;%1&quot;</source>
        <extracomment>%1 is a component&apos;s name</extracomment>
        <translation>Eine zweite Komponente namens „%1“</translation>
    </message>
    <message>
        <source>field &quot;%1&quot; of %2 is a %3, not a %4</source>
        <extracomment>%1 is a field&apos;s name, %2 the form class, %3 and %4 component classes (TEdit)</extracomment>
        <translation>Das Feld „%1“ von %2 ist vom Typ %3, nicht %4</translation>
    </message>
    <message>
        <source>unexpected content in the component &quot;%1&quot;</source>
        <extracomment>%1 is a component&apos;s name</extracomment>
        <translation>Unerwarteter Inhalt in der Komponente „%1“</translation>
    </message>
    <message>
        <source>unexpected text between components</source>
        <translation>Unerwarteter Text zwischen den Komponenten</translation>
    </message>
    <message>
        <source>the root element is &lt;%1&gt;, not &lt;form&gt;</source>
        <extracomment>%1 is an element&apos;s name; form is the name of an element and stays as it is</extracomment>
        <translation>Das Wurzelelement ist &lt;%1&gt;, nicht &lt;form&gt;</translation>
    </message>
    <message>
        <source>describes a %1, not a %2</source>
        <extracomment>%1 and %2 are form classes (TForm1)</extracomment>
        <translation>Beschreibt die Klasse %1, nicht %2</translation>
    </message>
    <message>
        <source>no component for the field &quot;%1&quot; of %2</source>
        <extracomment>%1 is a field&apos;s name, %2 the form class (TForm1)</extracomment>
        <translation>Keine Komponente für das Feld „%1“ von %2</translation>
    </message>
    <message>
        <source>No form description %1 for the class %2</source>
        <extracomment>%1 names a resource (TFORM1), %2 a form class (TForm1)</extracomment>
        <translation>Keine Formularbeschreibung %1 für die Klasse %2</translation>
    </message>
    <message>
        <source>Form description %1, line %2: %3: %4</source>
        <extracomment>%1 names the form description, %2 is a line number, %3 a property (Edit1.Text), %4 the reason</extracomment>
        <translation>Formularbeschreibung %1, Zeile %2: %3: %4</translation>
    </message>
    <message>
        <source>Form description %1, line %2: %3</source>
        <extracomment>%1 names the form description, %2 is a line number, %3 the reason</extracomment>
        <translation>Formularbeschreibung %1, Zeile %2: %3</translation>
    </message>
    <message>
        <source>Form description %1: %2</source>
        <extracomment>%1 names the form description, %2 the reason</extracomment>
        <translation>Formularbeschreibung %1: %2</translation>
    </message>
    <message>
        <source>a form description may not declare a document type</source>
        <translation>Eine Formularbeschreibung darf keine Dokumenttyp-Deklaration enthalten</translation>
    </message>
</context>
<context>
    <name>Forms</name>
    <message>
        <source>There is not enough memory for the value</source>
        <translation>Für den Wert ist nicht genug Speicher frei</translation>
    </message>
    <message>
        <source>Too few file descriptors are free: %1, where the program needs %2 (ulimit -n)</source>
        <extracomment>%1 and %2 are numbers; ulimit -n is the shell&apos;s command that sets the limit, and stays as it is</extracomment>
        <translation>Es sind zu wenige Dateideskriptoren frei: %1, das Programm braucht %2 (ulimit -n)</translation>
    </message>
    <message>
        <source>Cannot use the working directory %1: %2</source>
        <extracomment>%1 is a directory&apos;s full name, %2 the system&apos;s reason</extracomment>
        <translation>Das Arbeitsverzeichnis %1 kann nicht verwendet werden: %2</translation>
    </message>
</context>
<context>
    <name>Platforms</name>
    <message>
        <source>the X11 display &quot;%1&quot; has no screen %2</source>
        <extracomment>%1 is the value of DISPLAY (:0), %2 a screen&apos;s number</extracomment>
        <translation>Die X11-Anzeige „%1“ hat keinen Bildschirm %2</translation>
    </message>
    <message>
        <source>DISPLAY is empty</source>
        <extracomment>DISPLAY is the name of an environment variable and stays as it is; it is set, to nothing</extracomment>
        <translation>DISPLAY ist leer</translation>
    </message>
    <message>
        <source>the X11 display &quot;%1&quot; cannot be reached</source>
        <extracomment>%1 is the value of DISPLAY (:0)</extracomment>
        <translation>Die X11-Anzeige „%1“ ist nicht erreichbar</translation>
    </message>
    <message>
        <source>WAYLAND_SOCKET is &quot;%1&quot;, which is not a socket</source>
        <extracomment>WAYLAND_SOCKET is the name of an environment variable and stays as it is; %1 is its value</extracomment>
        <translation>WAYLAND_SOCKET ist „%1“, kein Socket</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR is not set</source>
        <extracomment>XDG_RUNTIME_DIR is the name of an environment variable and stays as it is</extracomment>
        <translation>XDG_RUNTIME_DIR ist nicht gesetzt</translation>
    </message>
    <message>
        <source>the Wayland display &quot;%1&quot; cannot be reached</source>
        <extracomment>%1 is the name of a Wayland display (wayland-0)</extracomment>
        <translation>Die Wayland-Anzeige „%1“ ist nicht erreichbar</translation>
    </message>
    <message>
        <source>not a platform this program runs on</source>
        <translation>Keine Plattform, auf der dieses Programm läuft</translation>
    </message>
    <message>
        <source>QT_QPA_PLATFORM is &quot;%1&quot;</source>
        <extracomment>QT_QPA_PLATFORM is the name of an environment variable and stays as it is; %1 is its value</extracomment>
        <translation>QT_QPA_PLATFORM ist „%1“</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <extracomment>Two reasons in a list of them</extracomment>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is a platform&apos;s name (xcb, wayland), %2 why it cannot start</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>no platform is named</source>
        <translation>Keine Plattform angegeben</translation>
    </message>
    <message>
        <source>Cannot open a window: no X11 or Wayland display can be reached (%1)</source>
        <extracomment>%1 lists the reasons, one for each platform tried</extracomment>
        <translation>Es kann kein Fenster geöffnet werden: Keine X11- oder Wayland-Anzeige ist erreichbar (%1)</translation>
    </message>
    <message>
        <source>DISPLAY is not set</source>
        <extracomment>DISPLAY is the name of an environment variable and stays as it is</extracomment>
        <translation>DISPLAY ist nicht gesetzt</translation>
    </message>
    <message>
        <source>Qt&apos;s plugin for it is not installed</source>
        <translation>Das Qt-Plugin dafür ist nicht installiert</translation>
    </message>
</context>
<context>
    <name>XMLDoc</name>
    <message>
        <source>%1: over 2 GiB, more than the reader takes</source>
        <extracomment>%1 is a file&apos;s name</extracomment>
        <translation>%1: Über 2 GiB groß, mehr als der XML-Parser verarbeiten kann</translation>
    </message>
    <message>
        <source>not a well-formed XML document</source>
        <extracomment>The reason for a file that cannot be read as XML, where the parser gives none</extracomment>
        <translation>Kein wohlgeformtes XML-Dokument</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <extracomment>%1 is a file&apos;s name, %2 a line number, %3 the XML parser&apos;s reason, in English</extracomment>
        <translation>%1, Zeile %2: %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is a file&apos;s name, %2 the XML parser&apos;s reason, in English</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>List index out of bounds (%1)</source>
        <extracomment>%1 is the index asked for</extracomment>
        <translation>Listenindex außerhalb des gültigen Bereichs (%1)</translation>
    </message>
    <message>
        <source>Unknown DOM vendor &quot;%1&quot;</source>
        <extracomment>%1 names an XML parser</extracomment>
        <translation>Unbekannter DOM-Anbieter „%1“</translation>
    </message>
    <message>
        <source>%1: no file name to load</source>
        <extracomment>%1 is the XML document component&apos;s name (XMLDocument1)</extracomment>
        <translation>%1: Kein Dateiname zum Laden angegeben</translation>
    </message>
    <message>
        <source>%1 is not active</source>
        <extracomment>%1 is the XML document component&apos;s name (XMLDocument1)</extracomment>
        <translation>%1 ist nicht aktiv</translation>
    </message>
</context>
<context>
    <name>XMLEncoding</name>
    <message>
        <source>No converter for the encoding %1</source>
        <extracomment>%1 names an encoding (Big5)</extracomment>
        <translation>Kein Konverter für die Zeichenkodierung %1</translation>
    </message>
    <message>
        <source>Cannot convert text to %1: it is not valid UTF-8</source>
        <extracomment>%1 names an encoding (Big5)</extracomment>
        <translation>Der Text kann nicht nach %1 umgewandelt werden: Er ist kein gültiges UTF-8</translation>
    </message>
    <message>
        <source>%1 (%2) holds the character %3, which XML cannot store</source>
        <extracomment>%1 is a field&apos;s name (Edit1), %2 the label that names it to the user, %3 a character&apos;s code (U+0001)</extracomment>
        <translation>%1 (%2) enthält das Zeichen %3, das XML nicht speichern kann</translation>
    </message>
</context>
</TS>
