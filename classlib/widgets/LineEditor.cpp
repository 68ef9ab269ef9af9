#include "LineEditor.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTimer>

#include <limits>

namespace {

// The gap QLineEdit leaves between its contents rectangle and the text (QLineEditPrivate::horizontalMargin, Qt 6.4).
constexpr int HorizontalMargin = 2;
// How much text input methods see on either side of the cursor.
constexpr qsizetype SurroundingReach = 1024;

} // namespace

TLineEditor::TLineEditor(QWidget* parent) : QWidget(parent)
{
    // As QLineEditPrivate::init (Qt 6.4): an I-beam, focus by click and Tab, input
    // methods, the base colour behind the text, and text dropped in.
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setBackgroundRole(QPalette::Base);
    setAttribute(Qt::WA_KeyCompression);
    setAcceptDrops(true);
    mouseYThreshold_ = QGuiApplication::styleHints()->mouseQuickSelectionThreshold();
}

void TLineEditor::setText(const QString& text)
{
    run_.textReplacing();
    control_.setText(text);
}

qsizetype TLineEditor::cursorPositionAt(const QPoint& position) const
{
    return positionAt(position.x());
}

qsizetype TLineEditor::positionAt(int x) const
{
    return run().positionAt(x - lineRect().x());
}

const TLineRun& TLineEditor::run() const
{
    if (run_.font() != font())
        run_.setFont(font());
    run_.setWidth(lineRect().width());
    return run_;
}

// --- What the text's changes mean ---------------------------------------------

void TLineEditor::textAboutToChange(qsizetype position, qsizetype length, qsizetype inserted)
{
    run_.textAboutToChange(position, length, inserted);
}

// Screen readers hear of changes as QWidgetLineControl tells of them: the
// text removed and inserted (internalInsert, removeSelectedText), then the
// selection (QLineEditPrivate::_q_selectionChanged, Qt 6.4), then the cursor where it
// moved and nothing is selected (emitCursorPositionChanged).
void TLineEditor::textChanged(qsizetype position, const QString& removed, const QString& inserted)
{
    update();
    if (!QAccessible::isActive())
        return;
    if (!removed.isEmpty())
    {
        QAccessibleTextRemoveEvent event(this, int(position), removed);
        QAccessible::updateAccessibility(&event);
    }
    if (!inserted.isEmpty())
    {
        QAccessibleTextInsertEvent event(this, int(position), inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void TLineEditor::textReplaced(const QString& old)
{
    update();
    if (!QAccessible::isActive() || old == text())
        return;
    // As QWidgetLineControl::internalSetText (Qt 6.4) tells of a new text.
    const auto announce = [this](QAccessibleTextCursorEvent&& event) {
        event.setCursorPosition(int(cursorPosition()));
        QAccessible::updateAccessibility(&event);
    };
    if (old.isEmpty())
        announce(QAccessibleTextInsertEvent(this, 0, text()));
    else if (text().isEmpty())
        announce(QAccessibleTextRemoveEvent(this, 0, old));
    else
        announce(QAccessibleTextUpdateEvent(this, 0, old, text()));
}

void TLineEditor::selectionChanged()
{
    update();
    updateMicroFocus();
    if (QAccessible::isActive())
    {
        QAccessibleTextSelectionEvent event(this, int(selectionStart()), int(selectionEnd()));
        event.setCursorPosition(int(cursorPosition()));
        QAccessible::updateAccessibility(&event);
    }
}

void TLineEditor::cursorChanged(bool moved)
{
    update();
    updateMicroFocus();
    if (moved && !hasSelectedText() && QAccessible::isActive())
    {
        QAccessibleTextCursorEvent event(this, int(cursorPosition()));
        QAccessible::updateAccessibility(&event);
    }
}

void TLineEditor::preeditChanged()
{
    run_.invalidate();
    update();
    updateMicroFocus();
}

void TLineEditor::layoutDirectionChanged()
{
    run_.invalidate();
    update();
    updateMicroFocus();
}

// --- Geometry and painting --------------------------------------------------

void TLineEditor::initStyleOption(QStyleOptionFrame* option) const
{
    option->initFrom(this);
    option->rect = contentsRect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken;
    option->features = QStyleOptionFrame::None;
}

QRect TLineEditor::lineRect() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const int height = std::max(run_.height(), fontMetrics().height());
    const int top = contents.y() + (contents.height() - height + 1) / 2;
    return QRect(contents.x() + HorizontalMargin, top, contents.width() - 2 * HorizontalMargin, height);
}

QRect TLineEditor::caretRect(int x) const
{
    // Around the text cursor drawn at x in the line, a few pixels to either side
    // (QWidgetLineControl::rectForPos, Qt 6.4).
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel);
    const QRect rect = lineRect();
    return QRect(rect.x() - run_.scroll() + x - 5, rect.y(), width + 9, int(run_.lineHeight()) + 1);
}

QRect TLineEditor::cursorRect() const
{
    return caretRect(run().cursorX());
}

QRect TLineEditor::anchorRect() const
{
    return hasSelectedText() ? caretRect(run().anchorX()) : cursorRect();
}

bool TLineEditor::cursorShown() const
{
    if (dropCursor_)
        return true;
    if (!hasFocus())
        return false;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return !hasSelectedText() || style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &panel, this);
}

QSize TLineEditor::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    const int height = std::max(metrics.height(), 14) + 2;
    const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * HorizontalMargin;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &panel, QSize(width, height), this);
}

void TLineEditor::paintEvent(QPaintEvent*)
{
    const TLineRun& run = this->run();
    run.scrollToCursor();
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    painter.setClipRect(contents);
    painter.setPen(palette().text().color());
    // The baseline stays where the form's font puts it, whatever fonts the run needs.
    const int rise = int(run.ascent() - fontMetrics().ascent());
    const QPointF origin = QPointF(lineRect().topLeft() - QPoint(run.scroll(), rise)) + QPointF(run.phase(), 0);
    const bool cursor = cursorShown() && blinkOn_ && !control_.preeditHidesCursor();
    run.draw(&painter, origin, contents, palette(),
             cursor ? style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel) : 0);
}

// --- Keyboard and input methods ---------------------------------------------

bool TLineEditor::event(QEvent* event)
{
    switch (event->type())
    {
    case QEvent::ShortcutOverride: control_.processShortcutOverrideEvent(static_cast<QKeyEvent*>(event)); break;
    case QEvent::ContextMenu:
        // No menu while an input method composes (QLineEdit::event, Qt 6.4).
        if (control_.composing())
            return true;
        break;
    case QEvent::WindowActivate:
        // An edit that lost the focus while its window was hidden shows no
        // selection once the window is back (QLineEditPrivate::_q_handleWindowActivate, Qt 6.4).
        QTimer::singleShot(0, this, [this] {
            if (!hasFocus() && hasSelectedText())
                deselect();
        });
        break;
    case QEvent::StyleChange: mouseYThreshold_ = QGuiApplication::styleHints()->mouseQuickSelectionThreshold(); break;
    default: break;
    }
    return QWidget::event(event);
}

void TLineEditor::keyPressEvent(QKeyEvent* event)
{
    control_.processKeyEvent(event);
    if (event->isAccepted())
        restartBlinking();
}

void TLineEditor::keyReleaseEvent(QKeyEvent* event)
{
    // Every release starts the blinking anew (QLineEdit::event, Qt 6.4), and goes
    // on to the form, as later Qt has it.
    restartBlinking();
    QWidget::keyReleaseEvent(event);
}

void TLineEditor::inputMethodEvent(QInputMethodEvent* event)
{
    control_.processInputMethodEvent(*event, surroundingStart());
}

qsizetype TLineEditor::surroundingStart() const
{
    // Input methods see the text near the cursor, not all of a long line.
    return control_.graphemeBoundary(control_.cursor() - SurroundingReach, false);
}

QVariant TLineEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return inputMethodQuery(query, QVariant());
}

QVariant TLineEditor::inputMethodQuery(Qt::InputMethodQuery query, const QVariant& argument) const
{
    // As QLineEdit::inputMethodQuery (Qt 6.4), in the surrounding text near the cursor.
    const qsizetype from = surroundingStart();
    const qsizetype to = control_.graphemeBoundary(control_.cursor() + SurroundingReach, true);
    const qsizetype cursor = control_.cursor();
    switch (query)
    {
    case Qt::ImEnabled: return isEnabled();
    case Qt::ImCursorRectangle: return cursorRect();
    case Qt::ImAnchorRectangle: return anchorRect();
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: {
        const QPointF point = argument.toPointF();
        return int((point.isNull() ? cursor : positionAt(int(point.x()))) - from);
    }
    case Qt::ImAbsolutePosition: return qlonglong(cursor);
    case Qt::ImAnchorPosition: return int(std::clamp(control_.anchor(), from, to) - from);
    case Qt::ImSurroundingText: return text().mid(from, to - from);
    case Qt::ImCurrentSelection: return selectedText();
    case Qt::ImTextBeforeCursor: return text().mid(from, cursor - from);
    case Qt::ImTextAfterCursor: return text().mid(cursor, to - cursor);
    case Qt::ImMaximumTextLength: return std::numeric_limits<int>::max();
    case Qt::ImHints: return int(inputMethodHints());
    case Qt::ImReadOnly: return false;
    default: return QWidget::inputMethodQuery(query);
    }
}

// --- Mouse, focus, blinking -------------------------------------------------

// A press, move or release on the text an input method composes is the
// input method's: a release tells it where its text was clicked
// (QLineEditPrivate::sendMouseEventToInputContext, Qt 6.4).
bool TLineEditor::forInputMethod(const QMouseEvent* event)
{
    const int offset =
        control_.composing() ? run().preeditOffsetAt(event->position().toPoint().x() - lineRect().x()) : -1;
    if (offset < 0)
        return false;
    if (event->type() == QEvent::MouseButtonRelease)
        QGuiApplication::inputMethod()->invokeAction(QInputMethod::Click, offset);
    return true;
}

void TLineEditor::moveCursorTo(qsizetype position, bool mark)
{
    // Pointed at in the text shown with the composition in it: the
    // composition is committed first, and what was after it moves with it.
    const qsizetype composedAt = control_.cursor();
    const qsizetype size = text().size();
    control_.commitPreedit();
    if (position > composedAt)
        position += text().size() - size;
    control_.moveCursor(position, mark);
}

void TLineEditor::mousePressEvent(QMouseEvent* event)
{
    // As QLineEdit::mousePressEvent (Qt 6.4); the cursor keeps blinking as it did.
    mousePressPoint_ = event->position().toPoint();
    if (forInputMethod(event) || event->button() == Qt::RightButton)
        return;
    if (tripleClickTimer_.isActive() &&
        (mousePressPoint_ - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance())
        return selectAll();
    moveCursorTo(positionAt(mousePressPoint_.x()), event->modifiers() & Qt::ShiftModifier);
}

void TLineEditor::mouseMoveEvent(QMouseEvent* event)
{
    // As QLineEdit::mouseMoveEvent (Qt 6.4): the pointer far enough above or below the
    // press selects to the start or the end of the text, whatever its x.
    if (event->buttons() & Qt::LeftButton)
    {
        const QPoint point = event->position().toPoint();
        const bool leftToRight = layoutDirection() == Qt::LeftToRight;
        if (mouseYThreshold_ > 0 && point.y() > mousePressPoint_.y() + mouseYThreshold_)
            control_.moveCursor(leftToRight ? text().size() : 0, true);
        else if (mouseYThreshold_ > 0 && point.y() + mouseYThreshold_ < mousePressPoint_.y())
            control_.moveCursor(leftToRight ? 0 : text().size(), true);
        else if (control_.composing())
        {
            const qsizetype start = positionAt(mousePressPoint_.x());
            const qsizetype current = positionAt(point.x());
            if (start != current)
                control_.setSelection(start, current - start);
        }
        else
            control_.moveCursor(positionAt(point.x()), true);
    }
    forInputMethod(event);
}

void TLineEditor::mouseReleaseEvent(QMouseEvent* event)
{
    // As QLineEdit::mouseReleaseEvent (Qt 6.4): where the window system has a
    // selection clipboard, selecting copies to it and the middle button
    // pastes from it.
    if (forInputMethod(event))
        return;
    if (!QGuiApplication::clipboard()->supportsSelection())
        return;
    if (event->button() == Qt::LeftButton)
        control_.copy(QClipboard::Selection);
    else if (event->button() == Qt::MiddleButton)
    {
        deselect();
        control_.paste(QClipboard::Selection);
    }
}

void TLineEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return void(forInputMethod(event));
    // As QLineEdit::mouseDoubleClickEvent (Qt 6.4): a composition is committed first;
    // a double click on it selects in what it became.
    doubleClickPoint_ = event->position().toPoint();
    qsizetype position = positionAt(doubleClickPoint_.x());
    if (control_.composing())
    {
        const qsizetype composedAt = control_.cursor();
        const int inPreedit = run().preeditOffsetAt(doubleClickPoint_.x() - lineRect().x());
        const qsizetype size = text().size();
        control_.commitPreedit();
        const qsizetype grown = text().size() - size;
        if (inPreedit >= 0)
            position = grown == 0 ? -1 : std::clamp(composedAt + inPreedit, composedAt, composedAt + grown);
        else if (position > composedAt)
            position += grown;
    }
    if (position >= 0)
        control_.selectWordAtPos(position);
    tripleClickTimer_.start(QApplication::doubleClickInterval(), this);
}

void TLineEditor::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText())
        selectAll();
    restartBlinking();
    update();
}

void TLineEditor::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        deselect();
    blinkTimer_.stop();
    blinkOn_ = true;
    update();
}

void TLineEditor::restartBlinking()
{
    // QWidgetLineControl::updateCursorBlinking (Qt 6.4): shown, then blinking from now.
    blinkOn_ = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime >= 2)
        blinkTimer_.start(flashTime / 2, this);
    else
        blinkTimer_.stop();
    update(cursorRect());
}

void TLineEditor::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == blinkTimer_.timerId())
    {
        blinkOn_ = !blinkOn_;
        update(cursorRect());
    }
    else if (event->timerId() == tripleClickTimer_.timerId())
        tripleClickTimer_.stop();
    else
        QWidget::timerEvent(event);
}

void TLineEditor::changeEvent(QEvent* event)
{
    // A new font or style moves every glyph: lay the run out again where the cursor is.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
    {
        run_.setFont(font());
        update();
    }
    QWidget::changeEvent(event);
}

// --- Context menu and drops -------------------------------------------------

QMenu* TLineEditor::createContextMenu()
{
    // Qt's own words for QLineEdit's menu (QLineEdit::createStandardContextMenu (Qt 6.4),
    // Qt 6.4), in the user's language, with the icons of the desktop's theme.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const bool shortcuts = !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
                           QGuiApplication::styleHints()->showShortcutsInContextMenus();
    const auto add = [&](const char* icon, const char* text, QKeySequence::StandardKey key, bool enabled, auto slot) {
        QString label = QCoreApplication::translate("QLineEdit", text);
        if (key != QKeySequence::UnknownKey && shortcuts)
            label += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(label, this, slot);
        action->setEnabled(enabled);
        if (const QIcon themed = QIcon::fromTheme(QLatin1String(icon)); !themed.isNull())
            action->setIcon(themed);
    };
    // Paste is offered when it would bring text, as a keystroke's paste does.
    const bool canPaste = !QGuiApplication::clipboard()->text().isEmpty();
    add("edit-undo", "&Undo", QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
    add("edit-redo", "&Redo", QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add("edit-cut", "Cu&t", QKeySequence::Cut, hasSelectedText(), [this] { cut(); });
    add("edit-copy", "&Copy", QKeySequence::Copy, hasSelectedText(), [this] { copy(); });
    add("edit-paste", "&Paste", QKeySequence::Paste, canPaste, [this] { paste(); });
    add("edit-delete", "Delete", QKeySequence::UnknownKey, hasSelectedText(), [this] { control_.deleteSelected(); });
    menu->addSeparator();
    const bool allSelected = selectionStart() == 0 && selectionEnd() == text().size();
    add("edit-select-all", "Select All", QKeySequence::SelectAll, !text().isEmpty() && !allSelected,
        [this] { selectAll(); });
    return menu;
}

void TLineEditor::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TLineEditor::dragMoveEvent(QDragMoveEvent* event)
{
    // As QLineEdit::dragMoveEvent (Qt 6.4): plain text only, and the cursor shows where it would go.
    if (!event->mimeData()->hasFormat(QStringLiteral("text/plain")))
        return;
    event->acceptProposedAction();
    control_.moveCursor(positionAt(event->position().toPoint().x()), false);
    dropCursor_ = true;
    update();
}

void TLineEditor::dragEnterEvent(QDragEnterEvent* event)
{
    TLineEditor::dragMoveEvent(event);
}

void TLineEditor::dragLeaveEvent(QDragLeaveEvent*)
{
    if (!dropCursor_)
        return;
    dropCursor_ = false;
    update();
}

void TLineEditor::dropEvent(QDropEvent* event)
{
    // As QLineEdit::dropEvent (Qt 6.4): any text, even an empty one, goes in where it is dropped.
    const QString text = event->mimeData()->text();
    if (text.isNull())
        return event->ignore(), update();
    control_.moveCursor(positionAt(event->position().toPoint().x()), false);
    dropCursor_ = false;
    event->acceptProposedAction();
    insert(text);
}
