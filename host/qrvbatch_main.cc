// qrvbatch: the host (qrvbatch.h).
#include "host/qrvbatch.h"

int main(int argc, char** argv) { return qrv::QrvbatchMain(argc, argv); }
