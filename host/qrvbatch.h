// The host's command line (qrvbatch): run, demo, scramble, validate and
// --version, with the exit statuses its --help lists. The program qrvbatch is
// this function alone; it lives in a library so that a test build of the
// host can run it in a process whose default Env is the test's.
#ifndef QRV_HOST_QRVBATCH_H_
#define QRV_HOST_QRVBATCH_H_

namespace qrv {

// Runs the command line argc/argv (argv[0] the program's name); returns the
// exit status.
int QrvbatchMain(int argc, char** argv);

}  // namespace qrv

#endif  // QRV_HOST_QRVBATCH_H_
