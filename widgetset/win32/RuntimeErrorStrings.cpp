// std::runtime_error and its relatives keep their message in the old
// reference-counted std::string. The runtime's object that defines them needs
// seven members of that string, and in a static link the linker takes them
// from the object that instantiates all of the old string, some 35 KB with
// what it drags in. Instantiating just these seven here satisfies those
// references first; both copies are COMDAT, so where the big object is linked
// anyway the duplicates are discarded.
#define _GLIBCXX_USE_CXX11_ABI 0
#include <string>

template std::string& std::string::assign(const std::string&);
template void std::string::swap(std::string&);
template char* std::string::_S_construct(size_type, char, const std::allocator<char>&);
template std::string::_Rep* std::string::_Rep::_S_create(size_type, size_type, const std::allocator<char>&);
template char* std::string::_Rep::_M_clone(const std::allocator<char>&, size_type);
template void std::string::_Rep::_M_dispose(const std::allocator<char>&);
template void std::string::_Rep::_M_destroy(const std::allocator<char>&);
