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

    vcl::TGroupBox* GroupBox2;        // the frame "Install" around everything below
    vcl::TButton* Button5;            // "Start": the installation run
    vcl::TLabel* Label1;              // the status text: the step under way, then "Hotovo"
    vcl::TButton* Button6;            // "Zavrit": closes the program
    vcl::TProgressBar* ProgressBar1;  // the progress of the step under way
    vcl::TLabel* Label2;              // "Akce:", the status text's heading
    vcl::TLabel* Label3;              // "Cesta:", the game folder's heading
    vcl::TLabel* Label4;              // the game folder
    vcl::TButton* Button1;            // "Zmenit cestu": the folder chooser

    void Button5Click(vcl::TObject* Sender);
    void Button6Click(vcl::TObject* Sender);
    void FormCreate(vcl::TObject* Sender);
    void Button1Click(vcl::TObject* Sender);
};

extern TForm1* Form1;
