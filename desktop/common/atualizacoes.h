#pragma once
// Schema upgrade steps run at every start, in this order. Each probes for its change;
// when it is present the step returns, otherwise it tells the user, applies the change
// and ends the program, so at most one step is applied per start.
//
// 376 to 518 skip their own failing statements and then name them in the closing
// message; 540 and 545 let a failure reach the caller as db::Erro. Probe and apply run
// under a server lock per database, so two workstations starting together apply a step
// once.

namespace quelvar {

void Atualizacao376();
void Atualizacao384();
void Atualizacao436();
void Atualizacao454();
void Atualizacao468();
void Atualizacao518();
void Atualizacao540();
void Atualizacao545();

// The eight steps in their order, as start-up calls them; each one that returns gets
// its trace line "Sub Main() " + its name.
void ExecutaAtualizacoes();

}  // namespace quelvar
