// Empty source of the objects that hold a test's usage requirements; the
// test's own sources are compiled in its folder's executable (CMakeLists.txt).
