#include "Controls.h"

#include "LineEditor.h"
#include "LineEditorAccessible.h"
#include "MemoEditor.h"
#include "Utf8_p.h"

#include <QCoreApplication>
#include <QLabel>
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

void AppendSystemString(std::string& Out, QStringView Text)
{
    ::AppendSystemString(Out, std::u16string_view(Text.utf16(), static_cast<std::size_t>(Text.size())));
}

} // namespace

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
    editor_->lines().add(ToQString(Line));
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
    editor_->lines().insertUtf8(cursor, Text);
}

int TStrings::Count() const
{
    return editor_->lines().count();
}

std::string TStrings::Strings(int Index) const
{
    return ToStdString(editor_->lines().line(Index));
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
    // Each piece of the document converted straight onto the end of the text.
    std::string text;
    text.reserve(static_cast<std::size_t>(Editor()->document()->characterCount()));
    Editor()->lines().text([&](QStringView Piece) { AppendSystemString(text, Piece); });
    return text;
}

TTextPieces TMemo::GetTextInPieces() const
{
    constexpr std::size_t PieceBytes = 65536;
    return {static_cast<std::size_t>(Editor()->document()->characterCount()),
            [this](const std::function<void(std::string_view)>& Piece) {
                // Gathered a piece at a time, each handed on and gone before the next.
                std::string gathered;
                gathered.reserve(PieceBytes + 4 * TMemoLines::ChunkLength);
                Editor()->lines().text([&](QStringView Shown) {
                    AppendSystemString(gathered, Shown);
                    if (gathered.size() >= PieceBytes)
                    {
                        Piece(gathered);
                        gathered.clear();
                    }
                });
                if (!gathered.empty())
                    Piece(gathered);
            }};
}
