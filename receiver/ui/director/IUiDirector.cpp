/*
 * Hands the parent to QObject; the session count stays unused.
 */
#include "IUiDirector.h"

namespace Receiver {

IUiDirector::IUiDirector(int, QObject* parent) : QObject(parent) {}

IUiDirector::~IUiDirector() = default;

} // namespace Receiver
