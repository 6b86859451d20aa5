#pragma once

// The main window: the folder shown, the status of the installation run, its progress, and the
// buttons that change the folder, start the run and close the program.

#include <string>

#include "Form.h"
#include "ProgressBar.h"
#include "StandardControls.h"

// The chosen game folder, always ending in a path separator.
extern std::string GamePath;

class TForm1 : public vcl::TForm {
public:
    explicit TForm1(vcl::TComponent* owner);
    const char* ClassName() const override { return "TForm1"; }

    vcl::TGroupBox* GroupBox2;
    vcl::TButton* Button5;
    vcl::TLabel* Label1;
    vcl::TButton* Button6;
    vcl::TProgressBar* ProgressBar1;
    vcl::TLabel* Label2;
    vcl::TLabel* Label3;
    vcl::TLabel* Label4;
    vcl::TButton* Button1;

    void Button5Click(vcl::TObject* Sender);
    void Button6Click(vcl::TObject* Sender);
    void FormCreate(vcl::TObject* Sender);
    void Button1Click(vcl::TObject* Sender);
};

extern TForm1* Form1;

// The translator's note shown before the files are changed (code page 1250, lines joined by
// single carriage returns).
std::string TranslatorNote();
