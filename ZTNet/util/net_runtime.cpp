// Start and stop of the stream-client runtime; the I/O pool joins here once
// the transport is in the tree.
int zt_net_init(void*) { return 0; }
int zt_net_uninit(void*) { return 0; }
