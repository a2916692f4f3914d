// One of two files that define one type name differently: the check must refuse them.
namespace quelvar::teste {
struct LinhaDupla {
    int quantidade;
};
int quantidadeUm(const LinhaDupla& l) { return l.quantidade; }
}  // namespace quelvar::teste
