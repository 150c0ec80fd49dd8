// Loaded into the tests' own JACK servers (LD_PRELOAD): a server that ends
// removes the user's JACK metadata database, /dev/shm/jack_db-<uid>, which every
// JACK client of that user shares, whichever server it talks to. Other test
// programs' clients, opening at that moment, then race to create it again and
// now and then die of SIGBUS in the database library. Here the removal of that
// folder and its files does nothing; everything else passes through.
#include <dlfcn.h>

#include <cstring>

namespace {

bool isJackMetadata(const char* path)
{
    return path != nullptr && std::strstr(path, "/jack_db-") != nullptr;
}

template <class Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int unlink(const char* path)
{
    static const auto real = next<int (*)(const char*)>("unlink");
    return isJackMetadata(path) ? 0 : real(path);
}

int rmdir(const char* path)
{
    static const auto real = next<int (*)(const char*)>("rmdir");
    return isJackMetadata(path) ? 0 : real(path);
}

int remove(const char* path)
{
    static const auto real = next<int (*)(const char*)>("remove");
    return isJackMetadata(path) ? 0 : real(path);
}

} // extern "C"
