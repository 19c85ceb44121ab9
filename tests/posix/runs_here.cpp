// Run at configure time in a build for another processor: it exits with 42 only where this machine
// runs that processor's C++ programs, C++ library and all.
#include <sstream>

int main()
{
    std::ostringstream out;
    out << 42;
    return std::stoi(out.str());
}
