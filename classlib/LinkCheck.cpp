// The program that each layer of the class library is linked into, whole,
// with only the layers below it: it runs nothing, it only has to link.
int main()
{
    return 0;
}
