/*
 * Builds the uninstaller's window in code, with the main window's layout. SetGameFolder must come
 * before a click on Button1, because Button1Click restores gameFolder_ and reports through a
 * WindowObserver on Label1 and ProgressBar1. Once a restore finds no backup, or once it returns
 * normally, the button is disabled, so a window offers the restore only until one of those
 * happens.
 */
#include "Unit3.h"

#include "Application.h"
#include "Installer.h"
#include "Messages.h"
#include "RunTexts.h"
#include "WindowObserver.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetName("Form3");
    SetCaption("Odinstalace cestiny do Tessmir: Vorna");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetPosition(vcl::TPosition::ScreenCenter);
    SetClientSize(469, 135);

    // The main window's layout, with the restore in Start's place.
    GroupBox1 = vcl::CreateControl<vcl::TGroupBox>(this, this, "GroupBox1", 0, 0, 465, 129);
    GroupBox1->SetCaption("Uninstall");
    GroupBox1->SetTabOrder(0);

    Button1 = vcl::CreateControl<vcl::TButton>(this, GroupBox1, "Button1", 192, 64, 75, 25);
    Button1->SetCaption("Odinstalovat");
    Button1->SetTabOrder(0);
    Button1->OnClick = [this](vcl::TObject* sender) { Button1Click(sender); };

    Label1 = vcl::CreateControl<vcl::TLabel>(this, GroupBox1, "Label1", 72, 40, 140, 13);
    Label1->SetCaption(messages::Text(messages::Id::UninstallerHint));

    Button2 = vcl::CreateControl<vcl::TButton>(this, GroupBox1, "Button2", 320, 64, 75, 25);
    Button2->SetCaption("Zavrit");
    Button2->SetTabOrder(1);
    Button2->OnClick = [this](vcl::TObject* sender) { Button2Click(sender); };

    ProgressBar1 =
        vcl::CreateControl<vcl::TProgressBar>(this, GroupBox1, "ProgressBar1", 8, 104, 441, 17);
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(100);
    ProgressBar1->SetPosition(0);
    ProgressBar1->SetTabOrder(2);

    Label2 = vcl::CreateControl<vcl::TLabel>(this, GroupBox1, "Label2", 32, 40, 28, 13);
    Label2->SetCaption("Akce:");

    Label3 = vcl::CreateControl<vcl::TLabel>(this, GroupBox1, "Label3", 32, 24, 30, 13);
    Label3->SetCaption("Cesta:");

    // Stays empty until SetGameFolder puts the folder on it.
    Label4 = vcl::CreateControl<vcl::TLabel>(this, GroupBox1, "Label4", 72, 24, 45, 13);
}

void TForm3::SetGameFolder(const std::string& folder) {
    gameFolder_ = folder;
    Label4->SetFileNameCaption(folder);
}

void TForm3::Button1Click(vcl::TObject*) {
    WindowObserver observer(*this, *Label1, *ProgressBar1);
    // Any outcome other than NoBackup counts as a finished restore.
    if (install::Restore(gameFolder_, observer, install::RunKind::Uninstall) ==
        install::RestoreOutcome::NoBackup) {
        // The label is set before the modal notice, so the window already shows the result while
        // the notice is open.
        Label1->SetCaption(messages::Text(messages::Id::NothingToRestore));
        Button1->SetEnabled(false);
        vcl::ShowMessage(install::kNoBackupNotice);
        return;
    }
    Label1->SetCaption(messages::Text(messages::Id::Done));
    // The observer may have set another maximum during the run, so the maximum goes back to 100
    // before the bar is shown full.
    ProgressBar1->SetMax(100);
    ProgressBar1->SetPosition(100);
    Button1->SetEnabled(false);
}

void TForm3::Button2Click(vcl::TObject*) {
    Close();
}
