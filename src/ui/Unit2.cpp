/*
 * Builds the folder chooser's controls in code: a folder list, a drive selector tied to that list,
 * and OK and Cancel buttons. The buttons end ShowModal with mrOk or mrCancel.
 */
#include "Unit2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetName("Form2");
    SetCaption("Najdi adresar");
    SetBorderStyle(vcl::TFormBorderStyle::ToolWindow);
    SetPosition(vcl::TPosition::MainFormCenter);
    SetClientSize(171, 240);

    DirectoryListBox1 =
        vcl::CreateControl<vcl::TDirectoryListBox>(this, this, "DirectoryListBox1", 8, 8, 155, 169);
    DirectoryListBox1->SetItemHeight(16);
    DirectoryListBox1->SetTabOrder(0);

    DriveComboBox1 =
        vcl::CreateControl<vcl::TDriveComboBox>(this, this, "DriveComboBox1", 8, 184, 155, 19);
    // Tied to the list, whose Directory is what Unit1's Button1Click reads after mrOk.
    DriveComboBox1->SetDirList(DirectoryListBox1);
    DriveComboBox1->SetTabOrder(1);

    Button1 = vcl::CreateControl<vcl::TButton>(this, this, "Button1", 8, 208, 75, 25);
    Button1->SetCaption("OK");
    // No click handler: the modal result alone is what ShowModal's caller compares with mrOk.
    Button1->SetModalResult(vcl::mrOk);
    Button1->SetTabOrder(2);

    Button2 = vcl::CreateControl<vcl::TButton>(this, this, "Button2", 88, 208, 75, 25);
    Button2->SetCaption("Cancel");
    Button2->SetModalResult(vcl::mrCancel);
    Button2->SetTabOrder(3);
}
