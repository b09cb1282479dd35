#include "atom_hvcC.h"

#include "atom_avcC.h"
#include "atom_trak.h"
#include "zt_extra_data.h"

void atom_hvcC::write() { mp4_write_config_box(*this, buf_, *trak_, zt_extra_data_h265); }
