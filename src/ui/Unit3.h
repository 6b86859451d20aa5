#pragma once

// The uninstaller's window: the game folder, the status of the restore, its progress, and the
// buttons that restore the original game files and close the program. The copy of the program
// that the installation leaves in the backup folder opens it for the folder above.

#include <string>

#include "Form.h"
#include "ProgressBar.h"
#include "StandardControls.h"

class TForm3 : public vcl::TForm {
public:
    explicit TForm3(vcl::TComponent* owner);
    const char* ClassName() const override { return "TForm3"; }

    vcl::TGroupBox* GroupBox1;
    // Restores the game folder ("Odinstalovat").
    vcl::TButton* Button1;
    // The status text.
    vcl::TLabel* Label1;
    // Closes the program ("Zavrit").
    vcl::TButton* Button2;
    vcl::TProgressBar* ProgressBar1;
    vcl::TLabel* Label2;
    vcl::TLabel* Label3;
    // The game folder.
    vcl::TLabel* Label4;

    void Button1Click(vcl::TObject* Sender);
    void Button2Click(vcl::TObject* Sender);

    // The folder to restore, ending in a path separator; shown on Label4.
    const std::string& GameFolder() const { return gameFolder_; }
    void SetGameFolder(const std::string& folder);

private:
    std::string gameFolder_;
};

extern TForm3* Form3;
