// Empty source of the targets that build the shared precompiled Qt headers
// (cmake/qt_precompiled_headers.cmake); it holds no code.
