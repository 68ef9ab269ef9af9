// The process entry: brings up the application, creates the main form and
// runs until the user closes it. It reads neither its command line nor its
// environment. Exit status 0 after a normal end, 1 after an error was shown.
#include "Unit1.h"

#include "FormReader.h"
#include "Forms.h"

int main()
{
    // X11 first where both are there: only there does the window stand where the form places it.
    Application->Settings = {.Name = "dataxml",
                             .Title = "DataXML",
                             .DesktopFileName = "io.github.dataxml.DataXML",
                             .Platforms = "xcb;wayland"};
    try
    {
        Application->Initialize();
        Application->CreateForm(ClassOf<TForm1>(), &Form1);
        Application->Run();
    }
    catch (const Exception& E)
    {
        Application->ShowException(E);
        return 1;
    }
    catch (...)
    {
        // Nothing of a foreign exception is shown, not even its kind.
        Application->ShowException(Exception(""));
        return 1;
    }
    return 0;
}
