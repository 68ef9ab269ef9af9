// Writes standard input, UTF-8 text, to standard output as the program
// writes XML text in Big5; for checks by readers other than libxml2.
#include "System.h"
#include "XMLEncoding.h"

#include <iostream>
#include <iterator>
#include <string>

int main()
{
    const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    try
    {
        std::cout << EncodeXMLText(text, "Big5");
    }
    catch (const Exception& E)
    {
        std::cerr << E.Message() << '\n';
        return 1;
    }
    return 0;
}
