// The form follows the desktop's look: its colours change with the
// application's palette after it is shown, and Qt's own texts are in the
// user's language.
#include "Support.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QTest>
#include <QTimer>

namespace {

// A dark palette whose roles all differ, so that a colour taken from the
// wrong role shows.
QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x28));
    dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x38));
    dark.setColor(QPalette::Base, QColor(0x10, 0x10, 0x18));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xe0));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xf0));
    dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    return dark;
}

class LookTest : public Form1Test
{
protected:
    void SetUp() override
    {
        original_ = QApplication::palette();
        Form1Test::SetUp();
    }
    void TearDown() override
    {
        QApplication::setPalette(original_);
        Form1Test::TearDown();
    }

private:
    QPalette original_;
};

TEST_F(LookTest, ColoursFollowAPaletteChangeAfterTheFormIsShown)
{
    const QPalette dark = DarkPalette();
    QApplication::setPalette(dark);
    QApplication::processEvents(); // the widgets learn of the change through posted events

    // The form's colour is the button face; every text has the window text colour.
    const QColor face = dark.color(QPalette::Button);
    const QColor text = dark.color(QPalette::WindowText);
    EXPECT_EQ(Form->Handle()->palette().color(QPalette::Window), face);
    for (TControl* control : {static_cast<TControl*>(Form->Edit1), static_cast<TControl*>(Form->Edit2),
                              static_cast<TControl*>(Form->Memo1), static_cast<TControl*>(Form->Label1)})
    {
        const QPalette palette = control->Handle()->palette();
        EXPECT_EQ(palette.color(QPalette::Text), text) << control->Name();
        EXPECT_EQ(palette.color(QPalette::WindowText), text) << control->Name();
        EXPECT_EQ(palette.color(QPalette::Base), dark.color(QPalette::Base)) << control->Name();
    }
    EXPECT_EQ(Form->BitBtn1->Handle()->palette().color(QPalette::ButtonText), text);

    // And so it is drawn: the form's background, the edit's field, its light text.
    const QImage form = Form->Handle()->grab().toImage();
    EXPECT_EQ(form.pixelColor(4, 4), face);
    Form->BitBtn1->Handle()->setFocus(); // no text cursor in the field
    const QImage field = Form->Edit1->Handle()->grab().toImage();
    EXPECT_EQ(field.pixelColor(field.width() - 8, field.height() / 2), dark.color(QPalette::Base));
    int lightest = 0;
    for (int x = 4; x < field.width() / 2; ++x)
        lightest = std::max(lightest, field.pixelColor(x, field.height() / 2).lightness());
    EXPECT_GT(lightest, 160) << "the text \"Edit1\" is drawn light on the dark field";
}

// The entries of the context menu that a right click opens on Edit, without
// their shortcuts, which depend on the desktop's key bindings.
std::vector<std::string> ContextMenuTexts(TControl* Edit)
{
    std::vector<std::string> texts;
    QTimer::singleShot(0, [&texts] {
        // The menu runs its own event loop until it is closed.
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts.push_back(action->text().section(u'\t', 0, 0).toStdString());
        menu->close();
    });
    QWidget* window = Edit->Handle()->window();
    const QPoint inside = Edit->Handle()->mapTo(window, Edit->Handle()->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, inside);
    return texts;
}

struct Language
{
    const char* Case; // the language of the process, as QLocale names it
    std::vector<std::string> Texts;
};

// Run by the suite in the language of its environment, and once more in German.
TEST_F(Form1Test, TheEditsContextMenuIsInTheUsersLanguage)
{
    const Language languages[] = {
        {"en", {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}},
        {"de",
         {"&Rückgängig", "Wieder&herstellen", "&Ausschneiden", "&Kopieren", "Einf&ügen", "Löschen", "Alles auswählen"}},
    };
    // Qt's own texts are English; so are they in the C locale.
    const QString language =
        QLocale().language() == QLocale::C ? QStringLiteral("en") : QLocale().name().section(u'_', 0, 0);
    const auto* expected = std::find_if(std::begin(languages), std::end(languages),
                                        [&](const Language& L) { return language == QLatin1StringView(L.Case); });
    if (expected == std::end(languages))
        GTEST_SKIP() << "no texts known for " << language.toStdString();
    EXPECT_EQ(ContextMenuTexts(Form->Edit1), expected->Texts) << "in " << expected->Case;
    EXPECT_EQ(Form->Handle()->windowTitle(), "Form1") << "the captions stay as they are";
}

} // namespace
