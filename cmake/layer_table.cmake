# The layers of the source tree (folders, longest prefix wins) and, for each,
# the layers its product files may include besides their own. Read by the
# build (which files the check depends on) and by check_layers.cmake.

set(QRV_LAYERS platform/env platform util profile codepage codepage/ui controls batch batch/ui batch/ui/qt jobs
           plugin services demo host client)

set(allowed_platform/env "")
set(allowed_platform platform/env)
set(allowed_util platform platform/env)
set(allowed_profile util platform platform/env)
set(allowed_codepage profile util platform platform/env)
set(allowed_codepage/ui codepage profile util platform platform/env)
set(allowed_controls codepage/ui codepage profile util platform platform/env)
# The framework and its progress display; the window itself (batch/ui/qt) is
# part of the UI library, which no batch plug-in links.
set(allowed_batch batch/ui codepage profile util platform platform/env)
set(allowed_batch/ui batch codepage profile util platform platform/env)
set(allowed_batch/ui/qt batch/ui codepage/ui codepage profile util platform platform/env)
set(allowed_jobs batch batch/ui codepage profile util platform platform/env)
set(allowed_plugin jobs batch batch/ui codepage profile util platform platform/env)
# The services library serves the framework through the automation layer only;
# it implements the contracts of the language and picture libraries that
# codepage/ and controls/ define.
set(allowed_services controls codepage profile util platform platform/env)
set(allowed_demo codepage profile util platform platform/env)
set(allowed_host demo codepage profile util platform platform/env)
# The client runs exports through the host's public face (the queue entry,
# where the host and its plug-ins are, the runner), never the framework's.
set(allowed_client host demo controls codepage/ui codepage profile util platform platform/env)
