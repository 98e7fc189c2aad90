// ondel: Quorlin's dictation engine. Started by Quorlin as "ondel app" with ONDEL_APPLICATION_SUPPORT_DIR naming
// its data folder; it serves the control protocol on 127.0.0.1 and announces port and token in "local-api.json".
#include "ondel/EngineMain.h"

int main(int argc, char** argv) { return ondel::runEngine(argc, argv); }
