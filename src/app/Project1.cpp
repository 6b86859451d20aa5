/*
 * Both the plain and the elevated start share one start-up: it sets the application's title,
 * creates Form1 and Form2, and (only when a folder is given) has Form1 open it before the event
 * loop runs.
 */
#include "Project1.h"

#include "Application.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

int RunProject1(const std::string* elevatedFolder) {
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Instalator cestiny do Tessmir:Vorna");
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
    if (elevatedFolder != nullptr) {
        Form1->OpenStartedElevated(*elevatedFolder);
    }
    vcl::Application->Run();
    return 0;
}

}  // namespace

int Project1() {
    return RunProject1(nullptr);
}

int ElevatedProject1(const std::string& gameFolder) {
    return RunProject1(&gameFolder);
}
