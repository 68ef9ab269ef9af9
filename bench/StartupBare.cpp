// The floor for start-up: the program written directly on the same libraries.
// A bare Qt program that links and initialises libxml2 and builds the same
// seven widgets in code, in the form's font (the standard face at 11 pixels),
// and shows them; linked with QuitAfterFirstPaint.cpp, as the program is for
// the benchmark.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <libxml/parser.h>

int main(int argc, char** argv)
{
    xmlInitParser();
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Form1");
    window.setGeometry(192, 107, 589, 300);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    window.setFont(font);
    QLabel label1("Label1", &window), label2("Label2", &window);
    label1.move(16, 96);
    label2.move(16, 120);
    QLineEdit edit1("Edit1", &window), edit2("Edit2", &window);
    edit1.setGeometry(72, 96, 105, 21);
    edit2.setGeometry(72, 120, 105, 21);
    QPushButton button("BitBtn1", &window);
    button.setGeometry(72, 168, 105, 25);
    QPlainTextEdit memo1(&window), memo2(&window);
    memo1.setGeometry(208, 40, 201, 161);
    memo2.setGeometry(424, 40, 129, 161);
    window.show();
    return QApplication::exec();
}
