#include "Project1.h"

int main() {
    return Project1();
}
