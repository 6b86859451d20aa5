#pragma once

// The folder chooser: a folder list over a volume selector, with OK and Cancel.

#include "FolderControls.h"
#include "Form.h"
#include "StandardControls.h"

class TForm2 : public vcl::TForm {
public:
    explicit TForm2(vcl::TComponent* owner);
    const char* ClassName() const override { return "TForm2"; }

    vcl::TDirectoryListBox* DirectoryListBox1;
    vcl::TDriveComboBox* DriveComboBox1;
    vcl::TButton* Button1;
    vcl::TButton* Button2;
};

extern TForm2* Form2;
