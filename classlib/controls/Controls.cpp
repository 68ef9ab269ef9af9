#include "Controls.h"

#include "LineEditor.h"
#include "LineEditorAccessible.h"
#include "MemoLines.h"
#include "Utf8_p.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>

namespace {

QString ToQString(const std::string& Text)
{
    return QStringFromUtf8(Text);
}

// The 8-bit form of a widget's text, which keeps an unpaired surrogate for the
// caller to find instead of turning it into a question mark.
std::string ToStdString(const QString& Text)
{
    return ToSystemString(std::u16string_view(QStringView(Text).utf16(), static_cast<std::size_t>(Text.size())));
}

// How much of a long text goes through a conversion at once.
constexpr qsizetype Utf8PieceBytes = 65536;

// The length of the next piece of UTF-8 Text, at most Utf8PieceBytes, ending where a character ends.
std::size_t Utf8PieceLength(std::string_view Text)
{
    std::size_t length = std::min(Text.size(), static_cast<std::size_t>(Utf8PieceBytes));
    while (length < Text.size() && length > 0 && (static_cast<unsigned char>(Text[length]) & 0xC0) == 0x80)
        --length;
    return length > 0 ? length : std::min(Text.size(), static_cast<std::size_t>(Utf8PieceBytes));
}

} // namespace

// The memo's editor: a plain-text editor whose text is held by TMemoLines,
// which copying, dragging and pasting go through so that the text moves exactly.
class TMemoEditor : public QPlainTextEdit
{
public:
    TMemoEditor() : lines_(document())
    {
        setLineWrapMode(WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setTabChangesFocus(true);
    }

    TMemoLines& Lines() { return lines_; }
    const TMemoLines& Lines() const { return lines_; }

protected:
    // Serves copy, cut, drag and the X primary selection alike.
    QMimeData* createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        auto* data = new QMimeData;
        data->setText(lines_.text(cursor.selectionStart(), cursor.selectionEnd()));
        return data;
    }

    void insertFromMimeData(const QMimeData* Source) override
    {
        if (!Source->hasText())
            return QPlainTextEdit::insertFromMimeData(Source);
        InsertAtCursor(Source->text());
    }

    void keyPressEvent(QKeyEvent* Event) override
    {
        // Qt's own new paragraph would take on the format of the block it splits, a continuation's too.
        if (!isReadOnly() && Event->matches(QKeySequence::InsertParagraphSeparator))
        {
            InsertAtCursor(QStringLiteral("\n"));
            return;
        }
        QPlainTextEdit::keyPressEvent(Event);
    }

    // What an input method commits goes in as pasted text does; its pre-edit
    // text stays Qt's to show.
    void inputMethodEvent(QInputMethodEvent* Event) override
    {
        if (isReadOnly() || Event->commitString().isEmpty() || Event->replacementLength() != 0)
            return QPlainTextEdit::inputMethodEvent(Event);
        InsertAtCursor(Event->commitString());
        QInputMethodEvent preedit(Event->preeditString(), Event->attributes());
        QPlainTextEdit::inputMethodEvent(&preedit);
        Event->accept();
    }

private:
    void InsertAtCursor(const QString& Text)
    {
        QTextCursor cursor = textCursor();
        lines_.insert(cursor, Text);
        setTextCursor(cursor);
        ensureCursorVisible();
    }

    TMemoLines lines_;
};

// --- TControl ---------------------------------------------------------------

TControl::TControl(TComponent* Owner, QWidget* Handle) : TComponent(Owner), handle_(Handle) {}

// What the control owns goes first, then its widget, which is the control's
// to delete; the QPointer is null where Qt has deleted it with a parent
// widget that went first.
TControl::~TControl()
{
    DestroyComponents();
    delete handle_.data();
}

void TControl::SetName(std::string Name)
{
    handle_->setObjectName(ToQString(Name));
    TComponent::SetName(std::move(Name));
}

void TControl::SetParent(TControl* Parent)
{
    if (handle_->parentWidget() != Parent->Handle())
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

QLabel* TLabel::Label() const
{
    return static_cast<QLabel*>(Handle());
}

std::string TLabel::GetCaption() const
{
    return ToStdString(Label()->text());
}

void TLabel::SetCaption(const std::string& Caption)
{
    Label()->setText(ToQString(Caption));
    FitToCaption();
}

void TLabel::SetBounds(int Left, int Top, int Width, int Height)
{
    TControl::SetBounds(Left, Top, Width, Height);
    FitToCaption();
}

void TLabel::Loaded()
{
    TControl::Loaded();
    if (!focusControl_.empty())
    {
        auto* control = dynamic_cast<TControl*>(Owner() != nullptr ? Owner()->FindComponent(focusControl_) : nullptr);
        if (control == nullptr)
            //: %1 is a label's name; FocusControl is a property's name and stays as it is; %2 a control's name
            throw Exception(Format(QCoreApplication::translate("Controls", "%1.FocusControl: no control called \"%2\""),
                                   {Name(), focusControl_}));
        Label()->setBuddy(control->Handle());
    }
}

void TLabel::FitToCaption()
{
    // Labels size themselves to their caption, keeping their top-left corner,
    // so that no font clips them.
    const QSize size = Label()->sizeHint();
    width_ = size.width();
    height_ = size.height();
    Label()->setGeometry(left_, top_, width_, height_);
}

// --- TEdit ------------------------------------------------------------------

TEdit::TEdit(TComponent* Owner) : TControl(Owner, new TLineEditor)
{
    InstallLineEditorAccessibility();
}

TLineEditor* TEdit::Edit() const
{
    return static_cast<TLineEditor*>(Handle());
}

std::string TEdit::GetText() const
{
    return ToStdString(Edit()->text());
}

void TEdit::SetText(const std::string& Text)
{
    Edit()->setText(ToQString(Text));
}

// --- TBitBtn ----------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* Owner) : TControl(Owner, new QPushButton)
{
    // Return and Enter press the focused button, as Space does.
    Button()->setAutoDefault(true);
    QObject::connect(Button(), &QPushButton::clicked, [this] {
        if (OnClick)
            OnClick(this);
    });
}

QPushButton* TBitBtn::Button() const
{
    return static_cast<QPushButton*>(Handle());
}

void TBitBtn::SetCaption(const std::string& Caption)
{
    Button()->setText(ToQString(Caption));
}

// --- TStrings ---------------------------------------------------------------

void TStrings::Clear()
{
    editor_->clear();
}

int TStrings::Add(const std::string& Line)
{
    editor_->Lines().add(ToQString(Line));
    return Count() - 1;
}

// Taken by value, so that a text moved in goes as the memo has its own copy,
// not at the end of the caller's scope.
void TStrings::SetText(std::string Text) // NOLINT(performance-unnecessary-value-param)
{
    // UTF-16 takes at most as many units as UTF-8 bytes. The text goes in
    // converted in pieces, so that it is never held twice as UTF-16.
    TMemoLines::requireRoomFor(static_cast<qsizetype>(Text.size()));
    editor_->clear();
    QTextCursor cursor(editor_->document());
    std::string_view rest(Text);
    QString piece;
    editor_->Lines().insert(cursor, static_cast<qsizetype>(Text.size()), [&] {
        const std::size_t length = Utf8PieceLength(rest);
        piece = QStringFromUtf8(rest.substr(0, length));
        rest.remove_prefix(length);
        return QStringView(piece);
    });
}

int TStrings::Count() const
{
    return editor_->Lines().count();
}

std::string TStrings::Strings(int Index) const
{
    return ToStdString(editor_->Lines().line(Index));
}

// --- TMemo ------------------------------------------------------------------

TMemo::TMemo(TComponent* Owner) : TControl(Owner, new TMemoEditor), Lines(&lines_), lines_(Editor()) {}

TMemoEditor* TMemo::Editor() const
{
    return static_cast<TMemoEditor*>(Handle());
}

void TMemo::SetName(std::string Name)
{
    Editor()->setAccessibleName(ToQString(Name));
    TControl::SetName(std::move(Name));
}

std::string TMemo::GetText() const
{
    // Converted in pieces, so that the text is never held twice as UTF-16.
    std::string text;
    QString gathered;
    const auto convert = [&] {
        text += ToStdString(gathered);
        gathered.clear();
    };
    Editor()->Lines().text([&](QStringView Piece) {
        gathered += Piece;
        if (gathered.size() >= Utf8PieceBytes)
            convert();
    });
    convert();
    return text;
}
