#include "Unit1.h"

#include "Calculation.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(forms::TComponent* Owner)
    : TForm(Owner, Form1Layout),
      Edit1(Component<forms::TEdit>("Edit1")),
      Edit2(Component<forms::TEdit>("Edit2")),
      Label1(Component<forms::TLabel>("Label1")),
      Label2(Component<forms::TLabel>("Label2")),
      Edit3(Component<forms::TEdit>("Edit3")),
      Edit4(Component<forms::TEdit>("Edit4")),
      Label3(Component<forms::TLabel>("Label3")),
      Label4(Component<forms::TLabel>("Label4")),
      Button1(Component<forms::TButton>("Button1")) {
    Button1->OnClick = [this](forms::TObject* Sender) { Button1Click(Sender); };
}

// A is handed to MulByFive by reference and comes back five times larger;
// B is handed over by value and comes back as it went.
void TForm1::Button1Click(forms::TObject* /*Sender*/) {
    core::Calculate(*Edit1, *Edit2, *Edit3, *Edit4);
}
