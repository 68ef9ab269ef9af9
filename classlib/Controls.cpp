#include "classlib/Controls.h"

#include "classlib/Forms.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>

#include <limits>

namespace {

QString ToQString(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

} // namespace

// The memo's editor. Qt lays out a line in word-wrap mode in time that grows
// with the square of the line's longest run without a break opportunity. So
// while the memo holds a run longer than LongRun characters, it breaks lines
// anywhere, which takes linear time; word wrap returns when the run is gone.
class TMemoEditor : public QPlainTextEdit
{
public:
    static constexpr qsizetype LongRun = 1000;

    TMemoEditor()
    {
        setLineWrapMode(WidgetWidth);
        setTabChangesFocus(true);
        UseWordWrap(true);
        connect(document(), &QTextDocument::contentsChange, this, &TMemoEditor::ContentsChanged);
    }

    // Readies the layout for Text before it goes in, so that no line is ever
    // laid out word by word with a long run in it.
    void PrepareFor(QStringView Text)
    {
        if (wordWrap_ && HasLongRun(Text))
            UseWordWrap(false);
    }

protected:
    void insertFromMimeData(const QMimeData* Source) override
    {
        if (Source->hasText())
            PrepareFor(Source->text());
        QPlainTextEdit::insertFromMimeData(Source);
    }

private:
    static bool HasLongRun(QStringView Text)
    {
        qsizetype run = 0;
        for (const QChar c : Text)
            if ((run = c.isSpace() ? 0 : run + 1) > LongRun)
                return true;
        return false;
    }

    void ContentsChanged(int From, int Removed, int Added)
    {
        if (wordWrap_ && Added > 0)
        {
            // Typing can grow a run too; the lines just changed tell.
            const QTextBlock last = document()->findBlock(From + Added);
            for (QTextBlock block = document()->findBlock(From); block.isValid(); block = block.next())
            {
                PrepareFor(block.text());
                if (block == last)
                    break;
            }
        }
        else if (!wordWrap_ && Removed > 0 && !HasLongRun(document()->toRawText()))
            UseWordWrap(true);
    }

    void UseWordWrap(bool On)
    {
        wordWrap_ = On;
        setWordWrapMode(On ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WrapAnywhere);
    }

    bool wordWrap_ = true;
};

// --- TControl ---------------------------------------------------------------

TControl::TControl(TComponent* Owner, QWidget* Handle) : TComponent(Owner), handle_(Handle) {}

TControl::~TControl()
{
    // A parent widget deletes its children; the QPointer is null then.
    delete handle_.data();
}

void TControl::SetParent(TControl* Parent)
{
    handle_->setParent(Parent->Handle());
}

void TControl::SetBounds(int Left, int Top, int Width, int Height)
{
    left_ = Left;
    top_ = Top;
    width_ = Width;
    height_ = Height;
    handle_->setGeometry(Left, Top, Width, Height);
}

// --- TLabel -----------------------------------------------------------------

TLabel::TLabel(TComponent* Owner) : TControl(Owner, new QLabel) {}

QLabel* TLabel::label() const
{
    return static_cast<QLabel*>(Handle());
}

void TLabel::SetCaption(const std::string& Caption)
{
    label()->setText(ToQString(Caption));
    FitToCaption();
}

void TLabel::SetBounds(int Left, int Top, int Width, int Height)
{
    TControl::SetBounds(Left, Top, Width, Height);
    FitToCaption();
}

void TLabel::Loaded()
{
    // The font is final only now that the whole description has been read.
    FitToCaption();
}

void TLabel::FitToCaption()
{
    // Labels size themselves to their caption, keeping their top-left corner,
    // so that no font clips them.
    const QSize size = label()->sizeHint();
    width_ = size.width();
    height_ = size.height();
    label()->setGeometry(left_, top_, width_, height_);
}

// --- TEdit ------------------------------------------------------------------

TEdit::TEdit(TComponent* Owner) : TControl(Owner, new QLineEdit)
{
    edit()->setMaxLength(std::numeric_limits<int>::max());
}

QLineEdit* TEdit::edit() const
{
    return static_cast<QLineEdit*>(Handle());
}

std::string TEdit::GetText() const
{
    return edit()->text().toStdString();
}

void TEdit::SetText(const std::string& Text)
{
    edit()->setText(ToQString(Text));
}

// --- TBitBtn ----------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* Owner) : TControl(Owner, new QPushButton)
{
    // Return and Enter press the focused button, as Space does.
    button()->setAutoDefault(true);
    QObject::connect(button(), &QPushButton::clicked, [this] {
        if (OnClick)
            Application->DispatchEvent(OnClick, this);
    });
}

QPushButton* TBitBtn::button() const
{
    return static_cast<QPushButton*>(Handle());
}

void TBitBtn::SetCaption(const std::string& Caption)
{
    button()->setText(ToQString(Caption));
}

// --- TStrings ---------------------------------------------------------------

void TStrings::Clear()
{
    editor_->clear();
}

int TStrings::Add(const std::string& Line)
{
    QTextDocument* document = editor_->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // Text typed by the user may end without a line break; the new line starts on a line of its own.
    const bool lastLineOpen = !document->lastBlock().text().isEmpty();
    const QString text = (lastLineOpen ? QStringLiteral("\n") : QString()) + ToQString(Line) + u'\n';
    editor_->PrepareFor(text);
    cursor.insertText(text);
    return Count() - 1;
}

int TStrings::Count() const
{
    // The block after the last line break is empty; it is not a line.
    const QTextDocument* document = editor_->document();
    return document->blockCount() - (document->lastBlock().text().isEmpty() ? 1 : 0);
}

std::string TStrings::Strings(int Index) const
{
    return editor_->document()->findBlockByNumber(Index).text().toStdString();
}

// --- TMemo ------------------------------------------------------------------

TMemo::TMemo(TComponent* Owner) : TControl(Owner, new TMemoEditor), Lines(&lines_), lines_(editor()) {}

TMemoEditor* TMemo::editor() const
{
    return static_cast<TMemoEditor*>(Handle());
}

std::string TMemo::GetText() const
{
    // The raw text keeps every character as typed (plain text would turn
    // no-break spaces into spaces); only its paragraph separators become "\n".
    QString text = editor()->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text.toStdString();
}
