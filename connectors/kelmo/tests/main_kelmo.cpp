// The terminal tests read local times in UTC and log away from the user's folders.
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    char modelo[] = "/tmp/conector-dados.XXXXXX";
    if (mkdtemp(modelo)) setenv("XDG_DATA_HOME", modelo, 1);
    testing::InitGoogleTest(&argc, argv);
    const int r = RUN_ALL_TESTS();
    std::system((std::string("rm -rf ") + modelo).c_str());
    return r;
}
