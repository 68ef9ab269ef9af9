// What a user does to a window, and what they wait for afterwards: the events
// handled and the window repainted.
#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <map>
#include <string>
#include <vector>

// Handles the pending events, among them the update request that repaints
// what they changed. (The benchmarks count the paints to make sure.)
inline void ProcessEventsAndPaint()
{
    QCoreApplication::processEvents();
}

// A click of the left button in the middle of Widget, which takes the focus.
inline void Click(QWidget* Widget)
{
    QTest::mouseClick(Widget, Qt::LeftButton);
    ProcessEventsAndPaint();
}

// Replaces the text of Edit by Text as a user does: a click into it, Ctrl+A,
// and Ctrl+V with Text on the clipboard. The focus stays in Edit.
inline void PasteInto(QWidget* Edit, const QString& Text)
{
    QGuiApplication::clipboard()->setText(Text);
    Click(Edit);
    QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    ProcessEventsAndPaint();
}

inline void KeyClick(QWidget* Widget, Qt::Key Key)
{
    QTest::keyClick(Widget, Key);
    ProcessEventsAndPaint();
}

// Where a memo draws its lines.
inline QWidget* Viewport(QWidget* Memo)
{
    return static_cast<QAbstractScrollArea*>(Memo)->viewport();
}

// Text of Length bytes: words of five letters and a blank (shape 0), or one run without a blank (shape 1).
inline std::string Value(int Shape, std::size_t Length)
{
    std::string text;
    text.reserve(Length);
    while (text.size() < Length)
        text += Shape == 0 ? (text.size() % 6 == 5 ? ' ' : 'w') : 'x';
    return text;
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(const std::vector<QWidget*>& Widgets)
    {
        for (QWidget* widget : Widgets)
        {
            counts_[widget] = 0;
            widget->installEventFilter(this);
        }
    }

    void Reset()
    {
        for (auto& [widget, count] : counts_)
            count = 0;
    }

    // True when every watched widget was painted at least Times times since the last Reset.
    bool AllPainted(int Times = 1) const
    {
        for (const auto& [widget, count] : counts_)
            if (count < Times)
                return false;
        return true;
    }

    int Count(QWidget* Widget) const { return counts_.at(Widget); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++counts_[static_cast<QWidget*>(Watched)];
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::map<QWidget*, int> counts_;
};

// Wall time of a stretch of work, in seconds.
class Stopwatch
{
public:
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
