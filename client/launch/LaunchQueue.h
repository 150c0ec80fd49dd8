#pragma once

// The assignment queue as the launchers reach it. Any thread.

class CxAssignmentQueue;

// The process's queue. While none is registered (before start-up, after
// shutdown) an empty queue of the launchers' own that knows no assignment:
// every state change does nothing there and every watch loop ends.
CxAssignmentQueue& LaunchQueue();
