/* Preloaded into the receiver by a test: Xlib's thread support cannot be
   switched on. */
int XInitThreads(void)
{
    return 0;
}
