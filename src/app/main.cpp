#include "Application.h"
#include "Project1.h"

int main() {
    const int status = Project1();
    vcl::ReleaseApplication();
    return status;
}
