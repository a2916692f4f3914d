#pragma once

namespace quelvar {

// Makes the holiday window ("Acessórios" > "Feriados") available.
void InstalaFeriados();

}  // namespace quelvar
