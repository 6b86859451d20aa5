#include "Application.h"
#include "Project1.h"

int main() {
    // What start-up raises (a window the system would not make) is shown in the error box, and
    // the program ends, as the run-time library of the designer's programs does.
    int status = 1;
    vcl::Dispatch([&status] { status = Project1(); });
    vcl::ReleaseApplication();
    return status;
}
