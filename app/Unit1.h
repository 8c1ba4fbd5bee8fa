// The main window: two numbers in, one button, two numbers out.
#pragma once

#include "forms/Forms.h"
#include "forms/StdCtrls.h"

class TForm1 : public forms::TForm {
public:
    explicit TForm1(forms::TComponent* Owner);

    // The published components, in their declared order, filled in from the
    // stored layout.
    forms::TEdit* Edit1;
    forms::TEdit* Edit2;
    forms::TLabel* Label1;
    forms::TLabel* Label2;
    forms::TEdit* Edit3;
    forms::TEdit* Edit4;
    forms::TLabel* Label3;
    forms::TLabel* Label4;
    forms::TButton* Button1;

    void Button1Click(forms::TObject* Sender);
};

extern TForm1* Form1;

// The stored layout of TForm1.
extern const forms::TFormLayout Form1Layout;
