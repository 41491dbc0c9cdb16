# The DICOM application engine: its manager (the job framework, the log, the
# listener for incoming associations) and the POSIX implementation of the
# DICOM library's platform interfaces (files, media, threads, events, locks,
# clock, pixel coding) over the file layer and the platform layer; pixel
# coding goes through the picture coders, JPEG copies through the common
# tools' picture files. Its senders make the patient archive's exams into
# DICOM instances and send them in the background, with the structured
# report made of the exam's measurements (SRToolkit) for the servers that
# ask for one. Its settings pages (settings) are the Setup pages of the
# node, its TCP/IP address, the servers (with their ping, by the host's
# ping program) and the remote services.
hal_library(hal_dicomapp DIRS zivudid/component/dicom/dicomapp DEPS hal_dicombase hal_database hal_measure hal_measmodel hal_commonpictures hal_pal hal_file hal_picture hal_commontool hal_opticaldisc hal_preset hal_arch hal_commonui hal_widgets hal_patient hal_imgcine hal_localprint hal_maintenance hal_simulator)
hal_compile_alone(hal_dicomapp HQRPatientFilter.cpp)
# Associations to a server set up for TLS, and the listener's TLS port.
target_link_libraries(hal_dicomapp PRIVATE OpenSSL::SSL)
