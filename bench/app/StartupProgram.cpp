// The program's own start-up, as in app/RefVal.cpp, with the first-frame
// probe on its window.
#include "FirstFrame.h"
#include "Unit1.h"
#include "qt/QtNative.h"

int main(int argc, char* argv[]) {
    forms::Platform platform(argc, argv);
    forms::Application->Initialize();
    forms::Application->CreateForm(Form1);
    FirstFrame probe(forms::qt::WidgetOf(Form1->Native()));
    forms::Application->Run();
    return 0;
}
