// The program's start-up as the benchmark times it: the steps of the process
// entry, with the main form ending the run once it has been painted.
#include "QuitAfterPaint.h"
#include "Unit1.h"
#include "app/ProgramSettings.h"
#include "classlib/FormReader.h"
#include "classlib/Forms.h"

int main()
{
    Application->Settings = ProgramSettings;
    try
    {
        Application->Initialize();
        Application->CreateForm(ClassOf<TForm1>(), &Form1);
        new QuitAfterPaint(Form1->Handle());
        Application->Run();
    }
    catch (const Exception& E)
    {
        Application->ShowException(E);
        return 1;
    }
    return 0;
}
