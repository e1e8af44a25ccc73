// The class identifiers of the application server's service objects: the names
// by which the batch framework and the client create them (through the
// automation layer) and under which an installation registers the services
// library. Header only, so that callers name the services without linking them.
#ifndef QRV_PLATFORM_SERVICE_IDS_H_
#define QRV_PLATFORM_SERVICE_IDS_H_

namespace qrv::services {

inline constexpr const char* kTallyProgId = "TallyS.Class1";
inline constexpr const char* kCheckerProgId = "CheckerS.Class1";
inline constexpr const char* kTxnManagerProgId = "TxnHub.TxnManager";
inline constexpr const char* kVarKeepProgId = "VarKeepS.Class1";
// The language objects of the plug-in's second build (client and server
// profile): "GBToBig5" and "Big5ToGB" take a text or an array of values and
// give it converted (Simplified <-> Traditional), through the same language
// library as the translator.
inline constexpr const char* kLingoClientProgId = "LingoC.Class1";
inline constexpr const char* kLingoServerProgId = "LingoS.Class1";

// Every identifier above, for registering the library under all of them.
inline constexpr const char* kAllProgIds[] = {kTallyProgId,      kVarKeepProgId,     kCheckerProgId,
                                              kTxnManagerProgId, kLingoClientProgId, kLingoServerProgId};

}  // namespace qrv::services

#endif  // QRV_PLATFORM_SERVICE_IDS_H_
