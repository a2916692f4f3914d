// The same name kept private to this file: no clash with linha_um.cpp.
namespace quelvar::teste {
namespace {
struct LinhaDupla {
    char marca[3];
};
}  // namespace
char marcaAnonima() {
    LinhaDupla l{{'a', 'b', 'c'}};
    return l.marca[1];
}
}  // namespace quelvar::teste
