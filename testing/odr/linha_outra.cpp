// The other definition of LinhaDupla, of another size.
namespace quelvar::teste {
struct LinhaDupla {
    double valor;
    const char* texto;
};
double valorOutra(const LinhaDupla& l) { return l.valor; }
}  // namespace quelvar::teste
