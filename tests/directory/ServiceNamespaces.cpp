/*
 * Moves the process into its own network and mount namespaces, mounts an empty /etc/opt there, and
 * keeps the first failure's text for later callers.
 */
#include "ServiceNamespaces.h"

#include "OwnMountNamespace.h"
#include "OwnNetworkNamespace.h"

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

namespace EsTest {

namespace {

std::string& reason()
{
    // Text from the start, so a program that never called enterServiceNamespaces counts as
    // unavailable.
    static std::string why = "the namespaces were never asked for";
    return why;
}

std::string enter()
{
    std::string why = TestSupport::enterOwnNetworkNamespace();
    if (!why.empty())
        return why;
    why = TestSupport::enterOwnMountNamespace();
    if (!why.empty())
        return why;
    // Must come after the mount namespace, or it would cover the machine's real /etc/opt.
    if (::mount("tmpfs", "/etc/opt", "tmpfs", 0, "mode=0755") != 0)
        return std::string("no /etc/opt of the test's own: ") + std::strerror(errno);
    return std::string();
}

} // namespace

void enterServiceNamespaces()
{
    reason() = enter();
}

const std::string& serviceNamespacesUnavailable()
{
    return reason();
}

} // namespace EsTest
