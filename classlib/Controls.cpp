#include "classlib/Controls.h"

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

// The memo's editor. Qt lays out a block (a paragraph) whole, and only the
// blocks in view, so a line of megabytes in one block would take seconds to
// show. The editor therefore cuts runs longer than ChunkLength characters into
// blocks of their own, each marked as continuing the line before it; the
// memo's lines are made of a block and its continuations. On screen a cut
// shows as one early wrap, and the cursor takes one extra step over it.
class TMemoEditor : public QPlainTextEdit
{
public:
    static constexpr qsizetype ChunkLength = 1024;
    static constexpr int Continuation = 1; // block state: continues the line of the block before

    TMemoEditor()
    {
        setLineWrapMode(WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setTabChangesFocus(true);
    }

    static bool Continues(const QTextBlock& Block) { return Block.userState() == Continuation; }

    // Inserts Text at Cursor as Qt would, a block per line break, cutting long runs.
    static void InsertText(QTextCursor& Cursor, QStringView Text)
    {
        Cursor.beginEditBlock();
        qsizetype start = 0;
        qsizetype run = 0;
        for (qsizetype i = 0; i < Text.size(); ++i)
        {
            const QChar c = Text[i];
            const bool lineBreak = c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
            if (lineBreak || (run >= ChunkLength && !c.isLowSurrogate()))
            {
                Cursor.insertText(Text.sliced(start, i - start).toString());
                Cursor.insertBlock();
                Cursor.block().setUserState(lineBreak ? -1 : Continuation);
                start = lineBreak ? i + 1 : i;
                run = 0;
            }
            run += lineBreak ? 0 : 1;
        }
        Cursor.insertText(Text.sliced(start).toString());
        Cursor.endEditBlock();
    }

protected:
    void insertFromMimeData(const QMimeData* Source) override
    {
        if (!Source->hasText())
            return QPlainTextEdit::insertFromMimeData(Source);
        QTextCursor cursor = textCursor();
        InsertText(cursor, Source->text());
        setTextCursor(cursor);
    }
};

// --- TControl ---------------------------------------------------------------

TControl::TControl(TComponent* Owner, QWidget* Handle) : TComponent(Owner), handle_(Handle) {}

TControl::~TControl()
{
    // A parent widget deletes its children; the QPointer is null then.
    delete handle_.data();
}

void TControl::SetName(std::string Name)
{
    handle_->setObjectName(ToQString(Name));
    TComponent::SetName(std::move(Name));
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
    if (!focusControl_.empty())
    {
        auto* control = dynamic_cast<TControl*>(Owner() != nullptr ? Owner()->FindComponent(focusControl_) : nullptr);
        if (control == nullptr)
            throw Exception(Name() + ".FocusControl: no control called \"" + focusControl_ + "\"");
        label()->setBuddy(control->Handle());
    }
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
    const QString text = edit()->text();
    return ToSystemString(std::u16string_view(QStringView(text).utf16(), static_cast<std::size_t>(text.size())));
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
            CallEvent(OnClick, this);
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

namespace {

// Calls Visitor with the text of each line of Document, in order, until it
// returns false. The empty block after the last line break is no line.
template <class Visit>
void ForEachLine(const QTextDocument* Document, Visit Visitor)
{
    QString line;
    for (QTextBlock block = Document->firstBlock(); block.isValid(); block = block.next())
    {
        const QTextBlock next = block.next();
        line += block.text();
        if (next.isValid() && TMemoEditor::Continues(next))
            continue;
        if (next.isValid() || !line.isEmpty() || TMemoEditor::Continues(block))
            if (!Visitor(line))
                return;
        line.clear();
    }
}

} // namespace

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
    const QTextBlock last = document->lastBlock();
    const bool lastLineOpen = !last.text().isEmpty() || TMemoEditor::Continues(last);
    const QString text = (lastLineOpen ? QStringLiteral("\n") : QString()) + ToQString(Line) + u'\n';
    TMemoEditor::InsertText(cursor, text);
    return Count() - 1;
}

int TStrings::Count() const
{
    int count = 0;
    ForEachLine(editor_->document(), [&](const QString&) { return ++count, true; });
    return count;
}

std::string TStrings::Strings(int Index) const
{
    std::string found;
    int i = 0;
    ForEachLine(editor_->document(), [&](const QString& Line) {
        if (i++ != Index)
            return true;
        found = Line.toStdString();
        return false;
    });
    return found;
}

// --- TMemo ------------------------------------------------------------------

TMemo::TMemo(TComponent* Owner) : TControl(Owner, new TMemoEditor), Lines(&lines_), lines_(editor()) {}

TMemoEditor* TMemo::editor() const
{
    return static_cast<TMemoEditor*>(Handle());
}

void TMemo::SetName(std::string Name)
{
    editor()->setAccessibleName(ToQString(Name));
    TControl::SetName(std::move(Name));
}

std::string TMemo::GetText() const
{
    // The blocks' raw text keeps every character as typed (Qt's plain text
    // would turn no-break spaces into spaces).
    QString text;
    for (QTextBlock block = editor()->document()->firstBlock(); block.isValid(); block = block.next())
    {
        if (block != editor()->document()->firstBlock() && !TMemoEditor::Continues(block))
            text += u'\n';
        text += block.text();
    }
    return text.toStdString();
}
