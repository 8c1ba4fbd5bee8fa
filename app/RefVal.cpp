// The program: start up, create the one window, run until it is closed.
#include "Unit1.h"
#include "forms/Forms.h"

int main(int argc, char* argv[]) {
    forms::Platform platform(argc, argv);
    forms::Application->Initialize();
    forms::Application->CreateForm(Form1);
    forms::Application->Run();
    return 0;
}
