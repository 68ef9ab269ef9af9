// A window with Qt's QLineEdit above the program's edit, the same size and
// holding the same text, for the real-display tests that do the same to both
// and compare what a user gets. The cursor does not blink, so that pictures of
// the two compare; everything else is as Qt and the desktop have it.
//   edit_beside [TEXT_FILE] [Qt's options, such as -stylesheet FILE]
// TEXT_FILE holds the start text of both, in UTF-8; without it they start empty.
#include "LineEditor.h"
#include "LineEditorAccessible.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setCursorFlashTime(0);
    InstallLineEditorAccessibility();

    QWidget window;
    window.setWindowTitle("EditBeside");
    auto* plain = new QLineEdit(&window);
    plain->setMaxLength(std::numeric_limits<int>::max()); // as the edit, with no limit
    auto* ours = new TLineEditor(&window);
    auto* elsewhere = new QPushButton("elsewhere", &window);
    plain->setAccessibleName("plain");
    ours->setAccessibleName("ours");
    plain->setGeometry(10, 10, 300, 21);
    ours->setGeometry(10, 50, 300, 21);
    elsewhere->setGeometry(10, 90, 100, 25);
    window.resize(320, 125);

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
    {
        QFile file(arguments[1]);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(arguments[1]));
        const QString text = QString::fromUtf8(file.readAll());
        plain->setText(text);
        ours->setText(text);
    }
    elsewhere->setFocus();
    window.show();
    return QApplication::exec();
}
