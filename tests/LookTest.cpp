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

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A palette as a colour scheme gives it: the shades of the bevels derived from
// the button and window colours, the texts and fields as the scheme says.
struct Scheme : TableCase
{
    QColor Window, WindowText, Button, ButtonText, Base, Text;
};

QPalette PaletteOf(const Scheme& S)
{
    QPalette palette(S.Button, S.Window);
    palette.setColor(QPalette::WindowText, S.WindowText);
    palette.setColor(QPalette::ButtonText, S.ButtonText);
    palette.setColor(QPalette::Base, S.Base);
    palette.setColor(QPalette::Text, S.Text);
    return palette;
}

// The forms of desktop colour schemes in which the text colours of the form
// and of the fields differ: a dark window with light fields (as many KDE
// schemes and qt6ct's have it) and the reverse; and those in which the
// buttons differ from the window: light buttons on a dark window, and the
// reverse. No two roles share a colour, so that a colour taken from the wrong
// role shows.
const Scheme schemes[] = {
    {"DarkWindowLightFields", QColor(0x2a, 0x2e, 0x32), QColor(0xef, 0xf0, 0xf1), QColor(0x31, 0x36, 0x3b),
     QColor(0xfc, 0xfc, 0xfc), QColor(0xfc, 0xfc, 0xf8), QColor(0x23, 0x26, 0x27)},
    {"LightWindowDarkFields", QColor(0xef, 0xef, 0xef), QColor(0x20, 0x20, 0x20), QColor(0xe4, 0xe4, 0xe0),
     QColor(0x10, 0x10, 0x18), QColor(0x1e, 0x1e, 0x24), QColor(0xf0, 0xf0, 0xe8)},
    {"LightButtonsOnADarkWindow", QColor(0x2a, 0x2e, 0x32), QColor(0xef, 0xf0, 0xf1), QColor(0xe0, 0xe0, 0xdc),
     QColor(0x10, 0x10, 0x10), QColor(0xfc, 0xfc, 0xf8), QColor(0x23, 0x26, 0x27)},
    {"DarkButtonsOnALightWindow", QColor(0xef, 0xef, 0xef), QColor(0x20, 0x20, 0x20), QColor(0x34, 0x38, 0x3c),
     QColor(0xf0, 0xf0, 0xf0), QColor(0xfc, 0xfc, 0xf8), QColor(0x23, 0x26, 0x27)},
};

// The contrast ratio of two colours as WCAG defines it, from 1 to 21.
double Contrast(const QColor& A, const QColor& B)
{
    const auto luminance = [](const QColor& C) {
        const auto linear = [](double V) { return V <= 0.04045 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(C.redF()) + 0.7152 * linear(C.greenF()) + 0.0722 * linear(C.blueF());
    };
    const double a = luminance(A), b = luminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The background of Area in Picture, its most frequent colour, and the
// contrast of the text drawn there: that of the pixel that stands out most.
std::pair<QColor, double> TextContrast(const QImage& Picture, const QRect& Area)
{
    std::map<QRgb, int> counts;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            ++counts[Picture.pixel(x, y)];
    const QColor background =
        std::max_element(counts.begin(), counts.end(), [](auto& A, auto& B) { return A.second < B.second; })->first;
    double contrast = 1;
    for (const auto& [pixel, count] : counts)
        contrast = std::max(contrast, Contrast(background, QColor(pixel)));
    return {background, contrast};
}

class LookTest : public Form1Test, public testing::WithParamInterface<Scheme>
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

// The palette changes after the form is shown, as when the user picks another
// scheme; each control then draws its text in the scheme's text colour for
// the surface it stands on, readable as WCAG asks (at least 4.5:1).
TEST_P(LookTest, EveryControlsTextIsReadableInTheScheme)
{
    const Scheme& scheme = GetParam();
    Click(Form->BitBtn1); // both memos then hold text; the focus stays on the button
    QApplication::setPalette(PaletteOf(scheme));
    QApplication::processEvents(); // the widgets learn of the change through posted events

    struct Drawn
    {
        TControl* Control;
        QColor Background;            // none where the style shades it
        QPalette::ColorRole TextRole; // the role its text is drawn in
        QColor Text;
    };
    const QPalette::ColorRole onForm = QPalette::WindowText, onField = QPalette::Text, onButton = QPalette::ButtonText;
    const Drawn drawn[] = {
        {Form->Label1, scheme.Window, onForm, scheme.WindowText},
        {Form->Label2, scheme.Window, onForm, scheme.WindowText},
        {Form->Edit1, scheme.Base, onField, scheme.Text},
        {Form->Edit2, scheme.Base, onField, scheme.Text},
        {Form->Memo1, scheme.Base, onField, scheme.Text},
        {Form->Memo2, scheme.Base, onField, scheme.Text},
        {Form->BitBtn1, QColor(), onButton, scheme.ButtonText},
    };
    const QImage picture = Form->Handle()->grab().toImage();
    EXPECT_EQ(picture.pixelColor(4, 4), scheme.Window) << "the form's background is the window's";
    for (const Drawn& expected : drawn)
    {
        const QWidget* widget = expected.Control->Handle();
        EXPECT_EQ(widget->palette().color(expected.TextRole), expected.Text) << expected.Control->Name();
        // Inside the frame, where only the text is drawn on the background.
        const auto [background, contrast] = TextContrast(picture, widget->geometry().adjusted(4, 4, -4, -4));
        if (expected.Background.isValid())
        {
            EXPECT_EQ(background, expected.Background) << expected.Control->Name();
        }
        EXPECT_GE(contrast, 4.5) << expected.Control->Name() << "'s text on " << background.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, LookTest, testing::ValuesIn(schemes), CaseName());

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

struct Language : TableCase
{
    // Case: the language of the process, as QLocale names it.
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
