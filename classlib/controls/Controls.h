// Visual controls: the label, the single-line edit, the push button and the
// memo with its list of lines, each backed by a Qt widget.
#pragma once

#include "Components.h"

#include <QPointer>
#include <QWidget>

#include <set>
#include <string>

class QLabel;
class TLineEditor;
class TMemoEditor;
class QPushButton;

// The system colours that a form description may name.
enum class TColor { clBtnFace, clWindowText };

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A typeface. A negative Height is the character height in pixels, a positive
// one the cell height; both map to Qt's pixel size.
struct TFont
{
    std::string Name = "MS Sans Serif";
    int Height = -11;
    TColor Color = TColor::clWindowText;
    std::set<TFontStyle> Style;
};

// Ownership. A control's widget sits in two trees: the components' owners
// (the application owns its forms, a form its controls) and Qt's parents
// (a control's widget is a child of its form's window). The owners decide:
// - every component is destroyed by its owner, the most recently made first,
//   and a control's widget by its control alone;
// - so a control destroys the components it owns before its own widget: a
//   form its controls before its window, which Qt would otherwise let delete
//   their widgets as its children;
// - a widget that Qt has deleted all the same, with a parent widget that was
//   not its control's owner and went first, leaves its control a null Handle;
// - the application destroys its forms while Qt is still up, at the
//   end of Run; a process that ends before that leaves them to the system.
//
// A control shows itself through one Qt widget, its Handle.
class TControl : public TComponent
{
public:
    ~TControl() override;

    QWidget* Handle() const { return handle_; }

    // The widget carries the component's name as its object name.
    void SetName(std::string Name) override;

    // Places the control on Parent, which shows it inside its own widget.
    void SetParent(TControl* Parent);

    void SetLeft(int Left) { SetBounds(Left, top_, width_, height_); }
    void SetTop(int Top) { SetBounds(left_, Top, width_, height_); }
    void SetWidth(int Width) { SetBounds(left_, top_, Width, height_); }
    void SetHeight(int Height) { SetBounds(left_, top_, width_, Height); }
    virtual void SetBounds(int Left, int Top, int Width, int Height);

    // Position in the parent's tab order; -1 for a control that takes no focus.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int TabOrder) { tabOrder_ = TabOrder; }

protected:
    TControl(TComponent* Owner, QWidget* Handle);

    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;

private:
    QPointer<QWidget> handle_;
    int tabOrder_ = -1;
};

// A caption that, by default, sizes itself to its text.
class TLabel : public TControl
{
public:
    static constexpr const char* ClassName = "TLabel";
    explicit TLabel(TComponent* Owner);

    std::string GetCaption() const;
    void SetCaption(const std::string& Caption);
    void SetBounds(int Left, int Top, int Width, int Height) override;
    // The control on the same form that the label names, by its component
    // name; bound once the form is loaded. Screen readers announce that
    // control by the label's caption.
    void SetFocusControl(const std::string& Name) { focusControl_ = Name; }
    void Loaded() override;

private:
    QLabel* Label() const;
    void FitToCaption();
    std::string focusControl_;
};

// A single line of editable text with no length limit.
class TEdit : public TControl
{
public:
    static constexpr const char* ClassName = "TEdit";
    explicit TEdit(TComponent* Owner);

    std::string GetText() const;
    void SetText(const std::string& Text);

private:
    TLineEditor* Edit() const;
};

// A push button that reports its clicks through OnClick.
class TBitBtn : public TControl
{
public:
    static constexpr const char* ClassName = "TBitBtn";
    explicit TBitBtn(TComponent* Owner);

    void SetCaption(const std::string& Caption);

    TNotifyEvent OnClick;

private:
    QPushButton* Button() const;
};

// The lines of a memo. Each line added ends with a line break ("\n"); a line
// break inside it (LF, CR, CR LF or U+2029) starts a new line, and the memo's
// text gives each break back as it came.
class TStrings
{
public:
    explicit TStrings(TMemoEditor* Editor) : editor_(Editor) {}

    void Clear();
    // Adds Line as the last line and returns its index.
    int Add(const std::string& Line);
    void Append(const std::string& Line) { Add(Line); }

    int Count() const;
    std::string Strings(int Index) const;

    // Replaces all lines by those of Text, each line break in it ending one.
    // The memo shows them all or, when there is not memory enough for them
    // (std::bad_alloc), what it showed.
    void SetText(std::string Text);

private:
    TMemoEditor* editor_;
};

// Multi-line editable text that wraps long lines, breaking inside a word only
// when the word is wider than the memo. Tab moves the focus on.
class TMemo : public TControl
{
public:
    static constexpr const char* ClassName = "TMemo";
    explicit TMemo(TComponent* Owner);

    // All lines as one text, with the line break that follows each.
    std::string GetText() const;
    // The same in pieces, for a reader that takes a long text in one pass.
    TTextPieces GetTextInPieces() const;

    TStrings* const Lines;

    // No caption names a memo, so its component name is its accessible name.
    void SetName(std::string Name) override;

private:
    TMemoEditor* Editor() const;
    TStrings lines_;
};
