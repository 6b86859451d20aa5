#include "Project1.h"

#include "Application.h"
#include "Unit1.h"
#include "Unit2.h"

int Project1() {
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Instalator cestiny do Tessmir:Vorna");
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
    vcl::Application->Run();
    return 0;
}
