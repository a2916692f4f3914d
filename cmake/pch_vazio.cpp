// The holder of a precompiled header shared by many targets compiles nothing of its own.
